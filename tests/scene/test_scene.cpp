/*
 * Google Test cases for the orva scene: unique naming, id allocation, duplication, parent and
 * child edits, shared resources and the copy behaviour of Scene and SceneObject. Most cases start
 * from a fresh Scene, built either by sceneWithNames, which puts objects at fixed ids without
 * renaming them, or by the Hierarchy fixture, a three-level chain with rotations and a scale.
 * Hierarchy cases take a world matrix before an edit and compare it afterwards with
 * expectMatrixNear, because setParent and removeObject are expected to keep objects in place. Copy
 * cases check that meshes and texture data are shared between copies until mutableMesh is called
 * on one holder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "scene/scene.h"

using orva::kInvalidObject;
using orva::ObjectType;
using orva::Scene;
using orva::SceneObject;

namespace {

// Used as an id the scene must refuse, and minus one as the last id it still hands out.
constexpr uint32_t kMaxU32 = std::numeric_limits<uint32_t>::max();

// A scene whose objects carry exactly the given names (ids 1..n, nothing made unique).
Scene sceneWithNames(const std::vector<std::string>& names) {
    Scene scene;
    // Ids start at 1 because createObjectWithId refuses 0, so names[i] gets id i + 1; three names
    // give ids 1, 2 and 3 and leave nextId at 4.
    for (size_t i = 0; i < names.size(); ++i)
        scene.createObjectWithId(uint32_t(i + 1), ObjectType::Mesh, names[i]);
    return scene;
}

// Indexes glm matrices as [column][row] and checks every entry, so a failure names the exact cell;
// callers pass 1e-4 where an edit goes through a matrix inverse and rounding adds up.
void expectMatrixNear(const glm::mat4& a, const glm::mat4& b, float tolerance = 1e-5f) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(a[c][r], b[c][r], tolerance) << "column " << c << " row " << r;
}

// Grandparent G (moved, rotated) > parent P (moved by (1, 0, 0), scaled by 2, rotated) > child C.
// Non-uniform rotations on both levels make a wrong matrix order visible.
struct Hierarchy {
    Scene scene;
    // Kept as ids rather than pointers, so tests look objects up with find after edits that remove
    // objects or copy the scene.
    uint32_t g, p, c;
    // Objects are created as roots with their local values set first, in the order G, P, C, which
    // gives ids 1, 2 and 3, and are linked only afterwards.
    Hierarchy() {
        SceneObject* go = scene.createObject(ObjectType::Mesh, "G");
        go->transform.position = {0, 5, 0};
        go->transform.rotationEulerDeg = {0, 30, 0};
        SceneObject* po = scene.createObject(ObjectType::Mesh, "P");
        po->transform.position = {1, 0, 0};
        po->transform.scale = {2, 2, 2};
        po->transform.rotationEulerDeg = {0, 0, 45};
        SceneObject* co = scene.createObject(ObjectType::Camera, "C");
        co->transform.position = {1, 0, 0};
        co->transform.rotationEulerDeg = {10, 0, 0};
        g = go->id;
        p = po->id;
        c = co->id;
        // keepWorld false makes the values set above local to the new parent; with true the scene
        // would rewrite them to hold the old world placement.
        scene.setParent(p, g, false);
        scene.setParent(c, p, false);
    }
};

} // namespace

// Out-of-range enum values such as ObjectType(7) and LightType(-1) must map to "Unknown".
TEST(SceneNames, TypeAndLightNamesIncludingUnknownValues) {
    EXPECT_STREQ(orva::objectTypeName(ObjectType::Mesh), "Mesh");
    EXPECT_STREQ(orva::objectTypeName(ObjectType::SpawnPoint), "Spawn Point");
    EXPECT_STREQ(orva::objectTypeName(ObjectType(7)), "Unknown");
    EXPECT_STREQ(orva::lightTypeName(orva::LightType::Directional), "Directional");
    EXPECT_STREQ(orva::lightTypeName(orva::LightType(-1)), "Unknown");
}

TEST(SceneNames, MakeUniqueName) {
    struct Case {
        std::vector<std::string> existing;
        std::string base;
        std::string expected;
    };
    // Each row builds a scene holding exactly `existing` and asks for a name from `base`: an empty
    // base falls back to Object, and a taken name gets the lowest free three-digit suffix, so Cube
    // with Cube and Cube.002 taken tries Cube.001 first and gets it.
    const Case cases[] = {
        {{}, "", "Object"},
        {{"Object"}, "", "Object.001"},
        {{"Cube"}, "Cube", "Cube.001"},
        {{"Cube", "Cube.001"}, "Cube.001", "Cube.002"},
        {{"Cube", "Cube.002"}, "Cube", "Cube.001"}, // the first free number, not the next one
        {{"Cube.004"}, "Cube.004", "Cube.001"},     // the numeric suffix is replaced, not stacked
        {{"Rock.2"}, "Rock.2", "Rock.001"},         // any run of digits counts as a suffix
        {{"Cube."}, "Cube.", "Cube..001"},          // nothing after the dot: the name stays whole
        {{"Cube.a1"}, "Cube.a1", "Cube.a1.001"},    // non-digits after the dot: stays whole
        {{"Cube"}, "Cube.004", "Cube.004"},         // free names are returned as they are
        {{"cube"}, "Cube", "Cube"},                 // comparison is case-sensitive
    };
    // A fresh scene per row keeps the rows independent of one another.
    for (const Case& c : cases) {
        Scene scene = sceneWithNames(c.existing);
        EXPECT_EQ(scene.makeUniqueName(c.base), c.expected) << "base '" << c.base << "'";
    }
}

// With Cube and Cube.001 to Cube.999 all taken, the search runs past 999 and the number is written
// without padding, giving Cube.1000.
TEST(SceneNames, SuffixesGrowPastThreeDigits) {
    std::vector<std::string> names{"Cube"};
    // "Cube." plus up to three digits and the terminator needs 9 bytes; %03d zero-pads 1 to 001.
    char buffer[16];
    for (int n = 1; n <= 999; ++n) {
        std::snprintf(buffer, sizeof buffer, "Cube.%03d", n);
        names.push_back(buffer);
    }
    Scene scene = sceneWithNames(names);
    EXPECT_EQ(scene.makeUniqueName("Cube"), "Cube.1000");
}

// Ids start at 1 and nextId is one past the last id handed out; a clashing name gets a suffix.
TEST(SceneObjects, CreateObjectHandsOutGrowingIdsAndUniqueNames) {
    Scene scene;
    SceneObject* a = scene.createObject(ObjectType::Mesh, "Cube");
    SceneObject* b = scene.createObject(ObjectType::Light, "Cube");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id, 1u);
    EXPECT_EQ(b->id, 2u);
    EXPECT_EQ(b->name, "Cube.001");
    EXPECT_EQ(scene.nextId, 3u);
    // Only mesh objects own a mesh.
    EXPECT_NE(a->mesh, nullptr);
    EXPECT_EQ(b->mesh, nullptr);
    // Ids are not reused after removal.
    ASSERT_TRUE(scene.removeObject(2));
    EXPECT_EQ(scene.createObject(ObjectType::Mesh, "X")->id, 3u);
    // Id 0 is never handed out, so find(0) finds nothing.
    EXPECT_EQ(scene.find(0), nullptr);
    scene.clear();
    EXPECT_TRUE(scene.objects.empty());
    // Unlike removal, clear resets the counter, so ids start at 1 again.
    EXPECT_EQ(scene.nextId, 1u);
}

TEST(SceneObjects, CreateObjectWithId) {
    struct Case {
        const char* what;
        uint32_t id;
        bool created;
        uint32_t nextIdAfter;
    };
    // Every case starts from objects 1 and 2 with nextId raised to 5.
    const Case cases[] = {
        {"id 0 is refused", 0, false, 5},
        {"an id in use is refused", 2, false, 5},
        {"a higher id raises nextId", 10, true, 11},
        {"a lower free id leaves nextId", 3, true, 5},
        {"the id just below nextId", 4, true, 5},
        {"the id equal to nextId", 5, true, 6},
        // Taking the last id would wrap nextId to the invalid id.
        {"0xFFFFFFFF is refused", kMaxU32, false, 5},
        {"0xFFFFFFFE is the last id", kMaxU32 - 1, true, kMaxU32},
    };
    // Seeding ids 1 and 2 and forcing nextId to 5 leaves 3 and 4 free below it, so the rows
    // separate ids below, at and above nextId; nextId moves only when the new id is at or above
    // it, to id + 1, so id 10 gives 11 while id 3 leaves 5.
    for (const Case& c : cases) {
        Scene scene;
        scene.createObjectWithId(1, ObjectType::Mesh, "a");
        scene.createObjectWithId(2, ObjectType::Mesh, "b");
        scene.nextId = 5;
        SceneObject* object = scene.createObjectWithId(c.id, ObjectType::Camera, "Cube");
        EXPECT_EQ(object != nullptr, c.created) << c.what;
        EXPECT_EQ(scene.nextId, c.nextIdAfter) << c.what;
        // A refused id must leave just the two seeded objects.
        EXPECT_EQ(scene.objects.size(), c.created ? 3u : 2u) << c.what;
        if (object) {
            EXPECT_EQ(object->id, c.id);
            EXPECT_EQ(object->type, ObjectType::Camera);
        }
    }
}

// Unlike createObject, createObjectWithId does not rename a clash, so two objects named Cube exist
// afterwards.
TEST(SceneObjects, CreateObjectWithIdKeepsTheNameAsGiven) {
    Scene scene = sceneWithNames({"Cube"});
    SceneObject* object = scene.createObjectWithId(7, ObjectType::Mesh, "Cube");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->name, "Cube");
}

// Once kMaxU32 - 1 is taken nextId equals kMaxU32, which counts as used up, so createObject and
// duplicateObject both return null and add nothing.
TEST(SceneObjects, NoObjectIsMadeOnceTheIdsAreUsedUp) {
    Scene scene;
    ASSERT_NE(scene.createObjectWithId(kMaxU32 - 1, ObjectType::Mesh, "Last"), nullptr);
    EXPECT_EQ(scene.createObject(ObjectType::Mesh, "Cube"), nullptr);
    EXPECT_EQ(scene.duplicateObject(kMaxU32 - 1), nullptr);
    EXPECT_EQ(scene.objects.size(), 1u);
    EXPECT_EQ(scene.nextId, kMaxU32);
}

// The source Cube (id 2) has a parent and a child, and Cube.001 is taken, so the copy must be
// named Cube.002, keep the parent, take id 5 and sit at index 2, right after the source rather
// than at the end.
TEST(SceneObjects, DuplicateInsertsADeepCopyAfterTheSource) {
    Scene scene;
    SceneObject* parent = scene.createObject(ObjectType::Mesh, "Parent");
    SceneObject* cube = scene.createObject(ObjectType::Mesh, "Cube");
    scene.createObject(ObjectType::Mesh, "Cube.001");
    SceneObject* child = scene.createObject(ObjectType::Mesh, "Child");
    const uint32_t parentId = parent->id, cubeId = cube->id;
    scene.setParent(cubeId, parentId, false);
    scene.setParent(child->id, cubeId, false);
    // The source is the only holder of its mesh here, so the vertex is added in place before the
    // copy exists.
    cube->mutableMesh()->addVertex({1, 2, 3});
    cube->transform.position = {4, 5, 6};
    cube->material = 2;

    SceneObject* copy = scene.duplicateObject(cubeId);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->id, 5u);
    EXPECT_EQ(scene.nextId, 6u);
    EXPECT_EQ(copy->name, "Cube.002");
    EXPECT_EQ(copy->parent, parentId);
    EXPECT_EQ(copy->material, 2);
    EXPECT_EQ(copy->transform.position, glm::vec3(4, 5, 6));
    ASSERT_EQ(scene.objects.size(), 5u);
    EXPECT_EQ(scene.objects[2].get(), copy);
    // The copy shares the mesh until one of them changes it.
    ASSERT_TRUE(copy->mesh);
    SceneObject* source = scene.find(cubeId);
    EXPECT_EQ(copy->mesh.get(), source->mesh.get());
    // Writing through the copy detaches it: it gets a mesh with a new uid holding two vertices,
    // while the source keeps one.
    copy->mutableMesh()->addVertex({0, 0, 0});
    EXPECT_NE(copy->mesh->uid, source->mesh->uid);
    EXPECT_EQ(copy->mesh->vertices.size(), 2u);
    EXPECT_EQ(source->mesh->vertices.size(), 1u);
    // Children stay with the source.
    EXPECT_TRUE(scene.childrenOf(copy->id).empty());
    EXPECT_EQ(scene.childrenOf(cubeId).size(), 1u);

    // Unknown ids and id 0 give null instead of a copy.
    EXPECT_EQ(scene.duplicateObject(99), nullptr);
    EXPECT_EQ(scene.duplicateObject(0), nullptr);
}

// Removing P hands C to G, and C's local transform is rewritten so its world matrix matches the
// one taken before; removing an id already gone, or 0, returns false.
TEST(SceneHierarchy, RemovingAParentKeepsChildrenInPlaceOneLevelUp) {
    Hierarchy h;
    const glm::mat4 before = h.scene.worldMatrix(h.c);
    ASSERT_TRUE(h.scene.removeObject(h.p));
    EXPECT_EQ(h.scene.find(h.p), nullptr);
    EXPECT_EQ(h.scene.find(h.c)->parent, h.g);
    expectMatrixNear(h.scene.worldMatrix(h.c), before);
    EXPECT_FALSE(h.scene.removeObject(h.p));
    EXPECT_FALSE(h.scene.removeObject(0));
}

// An object whose parent id names nothing counts as a root; removing it must still keep its
// children in place (they cannot be handed to a parent that does not exist).
TEST(SceneHierarchy, RemovingAnOrphanMakesItsChildrenRootsInPlace) {
    Hierarchy h;
    ASSERT_TRUE(h.scene.removeObject(h.g)); // P becomes a root in place
    h.scene.find(h.p)->parent = 77;         // and now names no object
    const glm::mat4 before = h.scene.worldMatrix(h.c);
    ASSERT_TRUE(h.scene.removeObject(h.p));
    // With no parent to take over, C becomes a root, so its new local transform must equal its old
    // world placement.
    EXPECT_EQ(h.scene.find(h.c)->parent, kInvalidObject);
    expectMatrixNear(h.scene.worldMatrix(h.c), before);
}

// Each refusal is tried with keepWorld false and true, and every object is compared field by field
// with a copy taken before the call, so a refused setParent may not even adjust transforms.
TEST(SceneHierarchy, SetParentRefusalsChangeNothing) {
    struct Case {
        const char* what;
        uint32_t child;
        uint32_t parent;
    };
    Hierarchy h;
    // The first three rows would make a cycle by putting an object under itself or a descendant;
    // the rest name ids that are not in the scene.
    const Case cases[] = {
        {"object as its own parent", h.g, h.g},
        {"under its grandchild", h.g, h.c},
        {"under its child", h.p, h.c},
        {"missing parent", h.g, 99},
        {"missing child", 99, h.g},
        {"child 0", 0, h.g},
    };
    for (const Case& c : cases) {
        for (bool keepWorld : {false, true}) {
            // A Scene copy holds separate objects, so the failed call on h.scene cannot change
            // this snapshot.
            Scene before = h.scene;
            EXPECT_FALSE(h.scene.setParent(c.child, c.parent, keepWorld)) << c.what;
            ASSERT_EQ(h.scene.objects.size(), before.objects.size());
            for (size_t i = 0; i < before.objects.size(); ++i) {
                const SceneObject& a = *before.objects[i];
                const SceneObject& b = *h.scene.objects[i];
                EXPECT_EQ(a.parent, b.parent) << c.what;
                EXPECT_EQ(a.transform.position, b.transform.position) << c.what;
                EXPECT_EQ(a.transform.rotationEulerDeg, b.transform.rotationEulerDeg) << c.what;
                EXPECT_EQ(a.transform.scale, b.transform.scale) << c.what;
            }
        }
    }
}

// Parent 0 detaches to the top: keepWorld true keeps the world matrix, false keeps the local
// transform, so the world matrix becomes the local matrix alone.
TEST(SceneHierarchy, DetachingToTheTopKeepsTheWorldMatrixOrTheLocalOne) {
    Hierarchy h;
    const glm::mat4 world = h.scene.worldMatrix(h.c);
    ASSERT_TRUE(h.scene.setParent(h.c, 0, true));
    EXPECT_EQ(h.scene.find(h.c)->parent, kInvalidObject);
    expectMatrixNear(h.scene.worldMatrix(h.c), world);

    // A second fixture is needed because C in the first one is already detached.
    Hierarchy k;
    const orva::Transform local = k.scene.find(k.c)->transform;
    ASSERT_TRUE(k.scene.setParent(k.c, 0, false));
    EXPECT_EQ(k.scene.find(k.c)->transform.position, local.position);
    expectMatrixNear(k.scene.worldMatrix(k.c), local.matrix());
}

// Other has a 90 degree yaw and half scale, so keeping P's world matrix needs a real inverse of
// Other's world matrix, and the 1e-4 tolerance covers rounding through it.
TEST(SceneHierarchy, ReparentingUnderAnotherBranchKeepsTheWorldMatrix) {
    Hierarchy h;
    SceneObject* other = h.scene.createObject(ObjectType::Mesh, "Other");
    other->transform.position = {-3, 1, 2};
    other->transform.rotationEulerDeg = {0, 90, 0};
    other->transform.scale = {0.5f, 0.5f, 0.5f};
    const glm::mat4 world = h.scene.worldMatrix(h.p);
    ASSERT_TRUE(h.scene.setParent(h.p, other->id, true));
    expectMatrixNear(h.scene.worldMatrix(h.p), world, 1e-4f);
    // After the move P's parent world matrix must be exactly Other's world matrix.
    expectMatrixNear(h.scene.parentWorldMatrix(h.p), h.scene.worldMatrix(other->id));
}

// childrenOf(0) lists objects with no parent plus those whose parent id names nothing, in scene
// order: A and the orphan C, but not B or D, which sit under A.
TEST(SceneHierarchy, ChildrenOfZeroListsRootsAndOrphansInOrder) {
    Scene scene;
    const uint32_t a = scene.createObject(ObjectType::Mesh, "A")->id;
    const uint32_t b = scene.createObject(ObjectType::Mesh, "B")->id;
    const uint32_t c = scene.createObject(ObjectType::Mesh, "C")->id;
    const uint32_t d = scene.createObject(ObjectType::Mesh, "D")->id;
    scene.setParent(b, a, false);
    scene.find(c)->parent = 42; // names no object
    scene.setParent(d, a, false);
    EXPECT_EQ(scene.childrenOf(0), (std::vector<uint32_t>{a, c}));
    EXPECT_EQ(scene.childrenOf(a), (std::vector<uint32_t>{b, d}));
    // An id that is not in the scene has no children.
    EXPECT_TRUE(scene.childrenOf(99).empty());
    // The orphan behaves as a root everywhere.
    expectMatrixNear(scene.worldMatrix(c), scene.find(c)->transform.matrix());
    expectMatrixNear(scene.parentWorldMatrix(c), glm::mat4(1.0f));
}

// A parent at x 1 with scale 2 puts a child at local x 1 at world x 1 + 2 * 1 = 3 and stretches
// its x axis by 2; ids 0 and 99 give the identity.
TEST(SceneHierarchy, WorldMatrixThroughAScaledParent) {
    Scene scene;
    SceneObject* parent = scene.createObject(ObjectType::Mesh, "Parent");
    parent->transform.position = {1, 0, 0};
    parent->transform.scale = {2, 2, 2};
    SceneObject* child = scene.createObject(ObjectType::Mesh, "Child");
    child->transform.position = {1, 0, 0};
    ASSERT_TRUE(scene.setParent(child->id, parent->id, false));
    const glm::mat4 world = scene.worldMatrix(child->id);
    // Column 3 of a glm matrix holds the translation.
    EXPECT_NEAR(world[3][0], 3.0f, 1e-6f);
    EXPECT_NEAR(world[3][1], 0.0f, 1e-6f);
    EXPECT_NEAR(world[0][0], 2.0f, 1e-6f);
    expectMatrixNear(scene.worldMatrix(0), glm::mat4(1.0f));
    expectMatrixNear(scene.worldMatrix(99), glm::mat4(1.0f));
    expectMatrixNear(scene.parentWorldMatrix(99), glm::mat4(1.0f));
}

// Feeding an object's own world matrix back must decompose into the same position, Euler angles
// and scale within tolerance.
TEST(SceneHierarchy, SetWorldMatrixOfItsOwnWorldMatrixKeepsTheTransform) {
    Hierarchy h;
    SceneObject* c = h.scene.find(h.c);
    const orva::Transform before = c->transform;
    h.scene.setWorldMatrix(h.c, h.scene.worldMatrix(h.c));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(c->transform.position[i], before.position[i], 1e-4f);
        EXPECT_NEAR(c->transform.rotationEulerDeg[i], before.rotationEulerDeg[i], 1e-3f);
        EXPECT_NEAR(c->transform.scale[i], before.scale[i], 1e-5f);
    }
    // Angles that were zero come back as exactly +0, not as float noise.
    EXPECT_EQ(c->transform.rotationEulerDeg.y, 0.0f);
    // signbit tells -0 from +0, which EXPECT_EQ cannot, since -0.0f == 0.0f.
    EXPECT_FALSE(std::signbit(c->transform.rotationEulerDeg.y));
    EXPECT_EQ(c->transform.rotationEulerDeg.z, 0.0f);
    h.scene.setWorldMatrix(99, glm::mat4(2.0f)); // ignored
}

// A parent scaled to zero has no inverse: the child's transform must stay finite and unchanged.
TEST(SceneHierarchy, SetWorldMatrixUnderAZeroScaledParentChangesNothing) {
    Hierarchy h;
    // Scale x 0 makes P's world matrix, and so C's parent world matrix, singular.
    h.scene.find(h.p)->transform.scale = {0, 1, 1};
    SceneObject* root = h.scene.createObject(ObjectType::Mesh, "Root");
    root->transform.position = {1, 2, 3};
    const orva::Transform before = h.scene.find(h.c)->transform;
    // Setting C's world matrix needs the inverse of that singular parent matrix; C's position and
    // rotation must stay as before.
    h.scene.setWorldMatrix(h.c, glm::mat4(1.0f));
    // Reparenting Root under P with keepWorld true needs the same inverse; the call still succeeds
    // and Root stays at (1, 2, 3).
    ASSERT_TRUE(h.scene.setParent(root->id, h.p, true));
    for (const orva::Transform& after : {h.scene.find(h.c)->transform, root->transform}) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(after.position[i]));
            EXPECT_TRUE(std::isfinite(after.rotationEulerDeg[i]));
            EXPECT_TRUE(std::isfinite(after.scale[i]));
        }
    }
    EXPECT_EQ(h.scene.find(h.c)->transform.position, before.position);
    EXPECT_EQ(h.scene.find(h.c)->transform.rotationEulerDeg, before.rotationEulerDeg);
    EXPECT_EQ(root->transform.position, glm::vec3(1, 2, 3));
}

// isAncestor(a, b) is true when a lies on b's parent chain; an object is not its own ancestor, and
// ids 0 and 99 have no ancestors.
TEST(SceneHierarchy, IsAncestor) {
    Hierarchy h;
    EXPECT_TRUE(h.scene.isAncestor(h.g, h.c));
    EXPECT_TRUE(h.scene.isAncestor(h.p, h.c));
    EXPECT_FALSE(h.scene.isAncestor(h.c, h.g));
    EXPECT_FALSE(h.scene.isAncestor(h.c, h.c));
    EXPECT_FALSE(h.scene.isAncestor(h.g, 0));
    EXPECT_FALSE(h.scene.isAncestor(h.g, 99));
}

// Only direct edits of `parent` can make a cycle; every walk must still end, and setParent
// must not attach anything below the cycle it cannot see the top of.
TEST(SceneHierarchy, CorruptedParentCycleDoesNotHang) {
    Scene scene;
    SceneObject* a = scene.createObject(ObjectType::Mesh, "A");
    SceneObject* b = scene.createObject(ObjectType::Mesh, "B");
    const uint32_t c = scene.createObject(ObjectType::Mesh, "C")->id;
    a->parent = b->id;
    b->parent = a->id;
    // C lies on no chain, and the walk up from A must stop even though it never reaches a root.
    EXPECT_FALSE(scene.isAncestor(c, a->id));
    // B is A's direct parent, so it is found on the first step.
    EXPECT_TRUE(scene.isAncestor(b->id, a->id));
    const glm::mat4 world = scene.worldMatrix(a->id);
    EXPECT_TRUE(std::isfinite(world[3][0]));
    // A and B each name an existing parent, so neither counts as a root, leaving only C.
    EXPECT_EQ(scene.childrenOf(0), (std::vector<uint32_t>{c}));
    // Under A, C would hang below the cycle, so the call is refused and C's parent stays
    // untouched.
    EXPECT_FALSE(scene.setParent(c, a->id, true));
    EXPECT_EQ(scene.find(c)->parent, kInvalidObject);
    // Breaking the cycle works.
    EXPECT_TRUE(scene.setParent(a->id, 0, false));
    EXPECT_TRUE(scene.setParent(c, b->id, true));
}

// addTexture returns the entry's index; a second texture with the same data pointer returns the
// first index and keeps the first name, so merging goes by data identity, not content.
TEST(SceneResources, AddTextureSharesOneEntryPerImage) {
    Scene scene;
    auto data = orva::makeTextureData("image/png", {1, 2, 3}, 1, 1);
    EXPECT_EQ(scene.addTexture({"first", data, ""}), 0);
    EXPECT_EQ(scene.addTexture({"second", data, ""}), 0);
    ASSERT_EQ(scene.textures.size(), 1u);
    EXPECT_EQ(scene.textures[0].name, "first");
    // Same bytes, different block: a separate entry.
    auto twin = orva::makeTextureData("image/png", {1, 2, 3}, 1, 1);
    EXPECT_EQ(scene.addTexture({"twin", twin, ""}), 1);
    // Textures without an image are never merged with each other.
    EXPECT_EQ(scene.addTexture({"missing a", nullptr, "a.png"}), 2);
    EXPECT_EQ(scene.addTexture({"missing b", nullptr, "b.png"}), 3);
}

// On an empty list ensureDefaultMaterial appends one material with the values checked below and
// returns 0; when materials exist it adds none and returns 0, the first entry.
TEST(SceneResources, DefaultMaterial) {
    Scene scene;
    EXPECT_EQ(scene.ensureDefaultMaterial(), 0);
    ASSERT_EQ(scene.materials.size(), 1u);
    const orva::Material& m = scene.materials[0];
    EXPECT_EQ(m.name, "Material");
    EXPECT_EQ(m.baseColor, glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
    EXPECT_EQ(m.metallic, 0.0f);
    EXPECT_EQ(m.roughness, 0.5f);
    EXPECT_EQ(m.baseColorTexture, -1);

    Scene other;
    other.materials.push_back({});
    other.materials.back().name = "Red";
    other.materials.push_back({});
    EXPECT_EQ(other.ensureDefaultMaterial(), 0);
    EXPECT_EQ(other.materials.size(), 2u);
    EXPECT_EQ(other.materials[0].name, "Red");
}

// Ids from makeTextureData must stay distinct under concurrent calls: 4 threads of 500 calls must
// give 2000 different ids, none of them 0.
TEST(SceneResources, TextureDataIdsAreUniqueAcrossThreads) {
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::vector<uint64_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kEach; ++i)
                ids[t].push_back(orva::makeTextureData("image/png", {}, 1, 1)->id);
        });
    for (auto& thread : threads)
        thread.join();
    std::set<uint64_t> all;
    for (const auto& list : ids)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    EXPECT_EQ(all.count(0), 0u);
}

// The original holds a mesh object with one vertex, a light, one texture, one material and nextId
// raised to 40, so the copy can be checked for each.
TEST(SceneCopy, CopySharesMeshesAndTextureDataUntilAChange) {
    Scene scene;
    SceneObject* cube = scene.createObject(ObjectType::Mesh, "Cube");
    cube->mutableMesh()->addVertex({1, 0, 0});
    scene.createObject(ObjectType::Light, "Lamp");
    scene.addTexture({"tex", orva::makeTextureData("image/png", {9}, 1, 1), ""});
    scene.ensureDefaultMaterial();
    scene.nextId = 40;

    Scene copy(scene);
    ASSERT_EQ(copy.objects.size(), 2u);
    EXPECT_EQ(copy.nextId, 40u);
    EXPECT_EQ(copy.materials.size(), 1u);
    ASSERT_EQ(copy.textures.size(), 1u);
    EXPECT_EQ(copy.textures[0].data, scene.textures[0].data);
    const SceneObject& copied = *copy.objects[0];
    EXPECT_NE(&copied, cube);
    EXPECT_EQ(copied.mesh, cube->mesh) << "shared, not copied";
    EXPECT_EQ(copied.mesh->vertices.size(), 1u);
    EXPECT_EQ(copy.objects[1]->mesh, nullptr);
    EXPECT_EQ(copied.id, cube->id);
    EXPECT_EQ(copied.name, "Cube");

    // Changing the copy leaves the original alone: the copy's mesh becomes its own (a new uid).
    copy.objects[0]->mutableMesh()->addVertex({2, 0, 0});
    copy.objects[0]->name = "Changed";
    // The copy's mesh was shared, so the write gave it a new mesh with a new uid and two vertices
    // while the original keeps one.
    EXPECT_NE(copy.objects[0]->mesh->uid, cube->mesh->uid);
    EXPECT_EQ(copy.objects[0]->mesh->vertices.size(), 2u);
    EXPECT_EQ(cube->mesh->vertices.size(), 1u);
    // A mesh nobody else holds is changed in place.
    const orva::Mesh* own = copy.objects[0]->mesh.get();
    EXPECT_EQ(copy.objects[0]->mutableMesh(), own);
    EXPECT_EQ(cube->name, "Cube");

    // Assignment replaces everything and shares the same way.
    Scene assigned;
    // Assignment must drop the object named Old, leaving only the two copied objects.
    assigned.createObject(ObjectType::Camera, "Old");
    assigned = scene;
    ASSERT_EQ(assigned.objects.size(), 2u);
    EXPECT_EQ(assigned.objects[0]->mesh, cube->mesh);
    EXPECT_EQ(assigned.nextId, 40u);

    // Moving keeps the meshes' identities.
    const uint64_t uid = cube->mesh->uid;
    // Nothing reads scene or cube after this move; the same uid shows the mesh was carried over,
    // not cloned.
    Scene moved(std::move(scene));
    EXPECT_EQ(moved.objects[0]->mesh->uid, uid);
}

// Assigning one SceneObject to another replaces id, type, name and fields such as intensity, and
// shares the mesh until mutableMesh on the target clones it under a new uid.
TEST(SceneCopy, SceneObjectAssignmentSharesTheMeshUntilAChange) {
    SceneObject source(3, ObjectType::Mesh, "Source");
    source.mutableMesh()->addVertex({1, 1, 1});
    source.intensity = 7.0f;
    // The target is a camera, so it holds no mesh before the assignment.
    SceneObject target(9, ObjectType::Camera, "Target");
    target = source;
    EXPECT_EQ(target.id, 3u);
    EXPECT_EQ(target.type, ObjectType::Mesh);
    EXPECT_EQ(target.name, "Source");
    EXPECT_EQ(target.intensity, 7.0f);
    ASSERT_TRUE(target.mesh);
    EXPECT_EQ(target.mesh.get(), source.mesh.get());
    target.mutableMesh()->addVertex({2, 2, 2});
    EXPECT_NE(target.mesh->uid, source.mesh->uid);
    EXPECT_EQ(target.mesh->vertices.size(), 2u);
    EXPECT_EQ(source.mesh->vertices.size(), 1u);
}
