// Triggers and switches, which run their actions (actions.js). A trigger is a volume the player
// passes through, firing on entering, on leaving or both, every time or once. A switch is solid:
// a toggle turns on and off when the player touches it or uses it (E, the action button) within
// its reach, running its actions when it turns on and their opposites when it turns off; a
// pressure plate is on while the player stands on it.

import { capsuleBoxGap } from './util.js';
import { sceneName } from './roles.js';

const NEAR = 0.1; // metres

export class Triggers {
    // entities: findRoles's; actions: the Actions that run what they fire.
    constructor(entities, actions) {
        this.actions = actions;
        this.triggers = [];
        this.switches = [];
        this.switchOf = new Map(); // switch entity -> switch
        for (const entity of entities) {
            const source = { entity, name: sceneName(entity.object), fireTimes: [] };
            if (entity.role.role === 'trigger') {
                this.triggers.push({ ...source, inside: false, fired: false });
            } else if (entity.role.role === 'switch') {
                const sw = { ...source, on: false, touching: false, touched: false };
                this.switches.push(sw);
                this.switchOf.set(entity, sw);
            }
        }
        this.usedBefore = false;
    }

    reset() {
        for (const trigger of this.triggers) {
            trigger.inside = false;
            trigger.fired = false;
            trigger.fireTimes.length = 0;
        }
        for (const sw of this.switches) {
            sw.on = false;
            sw.touching = false;
            sw.touched = false;
            sw.fireTimes.length = 0;
        }
    }

    // The player touched a switch's mesh in this step.
    touch(entity) {
        const sw = this.switchOf.get(entity);
        if (sw !== undefined) sw.touched = true;
    }

    // After the player moved and touched: triggers entered or left, switches touched, stood on or
    // used. `use`: the use key or button is down.
    step(player, use) {
        const actions = this.actions;
        const r = player.radius * player.radius;
        for (const trigger of this.triggers) {
            if (!actions.shown(trigger.entity.object)) continue;
            const inside = capsuleBoxGap(player.position, player.radius, player.height, trigger.entity.box) <= r;
            if (inside === trigger.inside) continue;
            trigger.inside = inside;
            const fires = trigger.entity.role.fires;
            if (fires !== 'both' && (fires === 'enter') !== inside) continue;
            if (trigger.entity.role.once && trigger.fired) continue;
            if (actions.fire(trigger)) trigger.fired = true;
            if (!actions.game.running) return;
        }

        // A press of the use key counts once, for the nearest toggle within reach.
        const pressed = use && !this.usedBefore;
        this.usedBefore = use;
        let used = null;
        if (pressed) {
            let nearest = Infinity;
            for (const sw of this.switches) {
                const role = sw.entity.role;
                if (role.mode !== 'toggle' || !actions.shown(sw.entity.object)) continue;
                const gap = Math.sqrt(capsuleBoxGap(player.position, player.radius, player.height, sw.entity.box)) - player.radius;
                if (gap <= role.reach && gap < nearest) {
                    nearest = gap;
                    used = sw;
                }
            }
        }
        for (const sw of this.switches) {
            // Contacts come and go with rounding while the player leans on or stands on a switch:
            // one that was touched stays touched while the player is still that near.
            const near = sw.touching && capsuleBoxGap(player.position, player.radius, player.height, sw.entity.box) <= (player.radius + NEAR) ** 2;
            const touched = (sw.touched || near) && actions.shown(sw.entity.object);
            sw.touched = false;
            let on = sw.on;
            if (sw.entity.role.mode === 'plate') on = touched;
            else if ((touched && !sw.touching) || sw === used) on = !on;
            sw.touching = touched;
            if (on === sw.on) continue;
            sw.on = on;
            actions.fire(sw, !on);
            if (!actions.game.running) return;
        }
    }
}
