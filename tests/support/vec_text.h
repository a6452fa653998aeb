#pragma once

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "scene/math.h"

// Vectors in failure messages.
namespace orva::test {

inline std::string str(const glm::vec3& v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

// Every component within `tolerance`; a failure names `what` and shows both vectors.
inline void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ": " << str(actual) << " vs " << str(expected);
}

} // namespace orva::test
