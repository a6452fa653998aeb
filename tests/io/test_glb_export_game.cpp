// Game roles in GLB files: each role on its object's own node as extras.game, in the scene file's
// shape, readable by three.js (userData) and clean for the Khronos validator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "io/game_json.h"
#include "io/glb_export.h"
#include "scene/primitives.h"
#include "support/glb_inspect.h"
#include "support/temp_dir.h"

namespace orva::io {
namespace {

using json = nlohmann::json;

// The JSON chunk of a GLB (its length at byte 12, the text from byte 20).
json glbJson(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 20)
        return json();
    const uint32_t length =
        uint32_t(bytes[12]) | uint32_t(bytes[13]) << 8 | uint32_t(bytes[14]) << 16 | uint32_t(bytes[15]) << 24;
    return json::parse(bytes.begin() + 20, bytes.begin() + 20 + length);
}

const json* nodeNamed(const json& gltf, const std::string& name) {
    for (const json& node : gltf.at("nodes"))
        if (node.at("name") == name)
            return &node;
    return nullptr;
}

// Depth-first search of inspect_glb.mjs's description of the loaded three.js scene.
const json* loadedNamed(const json& children, const std::string& name) {
    for (const json& child : children) {
        if (child.at("name") == name)
            return &child;
        if (const json* hit = loadedNamed(child.at("children"), name))
            return hit;
    }
    return nullptr;
}

// The GLB holds single-precision numbers: values compared as floats.
json asFloats(const json& value) {
    if (value.is_number_float())
        return double(value.get<float>());
    if (!value.is_structured())
        return value;
    json out = value;
    for (auto& element : out)
        element = asFloats(element);
    return out;
}

class GlbGame : public test::TempDirTest {};

// A pickup parent with a child (the role stays on the parent's node only), a mover with every
// field changed, a message with non-ASCII text, and scenery without extras.
TEST_F(GlbGame, RolesGoIntoTheirNodesExtras) {
    Scene scene;
    auto addCube = [&](const char* name) {
        SceneObject* o = scene.createObject(ObjectType::Mesh, name);
        *o->mutableMesh() = primitives::makeCube(1);
        return o;
    };
    SceneObject* star = addCube("Star");
    star->game.type = GameRoleType::Pickup;
    star->game.isStatic = true;
    SceneObject* point = addCube("Star point");
    scene.setParent(point->id, star->id, false);
    point->transform.position = glm::vec3(0, 1, 0);
    SceneObject* door = addCube("Door");
    door->game.type = GameRoleType::Mover;
    door->game.motion = MoverMotion::Spin;
    door->game.offset = glm::vec3(0, 3.5f, 0);
    door->game.period = 0.8f;
    door->game.spinSpeed = -90;
    door->game.start = MoverStart::Near;
    door->game.radius = 2.5f;
    SceneObject* sign = addCube("Sign");
    sign->game.type = GameRoleType::Message;
    sign->game.text = "Caf\xC3\xA9 \"ahead\"";
    sign->game.invisible = true;
    addCube("Wall");

    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(buildGlb(scene, {}, bytes, &error)) << error;
    const json gltf = glbJson(bytes);
    for (const char* name : {"Star", "Door", "Sign"}) {
        const json* node = nodeNamed(gltf, name);
        ASSERT_NE(node, nullptr) << name;
        const SceneObject* object = nullptr;
        for (const auto& o : scene.objects)
            if (o->name == name)
                object = o.get();
        ASSERT_TRUE(node->contains("extras")) << name;
        EXPECT_EQ(asFloats(node->at("extras").at("game")), asFloats(gameRoleToJson(object->game))) << name;
    }
    EXPECT_EQ(nodeNamed(gltf, "Door")->at("extras").at("game").at("period").get<float>(), 0.8f);
    EXPECT_FALSE(nodeNamed(gltf, "Star point")->contains("extras")) << "the role belongs to the parent only";
    EXPECT_FALSE(nodeNamed(gltf, "Wall")->contains("extras"));

    const std::string file = path("roles.glb");
    ASSERT_TRUE(exportGlb(scene, file, {}, &error)) << error;
    const json reports = test::inspectGlbFiles({file}, &error);
    ASSERT_EQ(reports.size(), 1u) << error;
    const json& v = reports[0].at("validation");
    EXPECT_EQ(v.at("numErrors"), 0) << v.dump(1);
    EXPECT_EQ(v.at("numWarnings"), 0) << v.dump(1);
    ASSERT_FALSE(reports[0].contains("loadError")) << reports[0].at("loadError");
    const json& loaded = reports[0].at("scene").at("children");
    const json* sign3 = loadedNamed(loaded, "Sign");
    ASSERT_NE(sign3, nullptr);
    EXPECT_EQ(sign3->at("userData").at("game"),
              json({{"invisible", true}, {"role", "message"}, {"text", "Caf\xC3\xA9 \"ahead\""}}));
    const json* star3 = loadedNamed(loaded, "Star");
    ASSERT_NE(star3, nullptr);
    EXPECT_EQ(star3->at("userData").at("game"), json({{"role", "pickup"}, {"static", true}}));
}

} // namespace
} // namespace orva::io
