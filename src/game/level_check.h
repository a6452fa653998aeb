#pragma once

#include "game/web_build.h"
#include "scene/scene.h"

#include <string>
#include <vector>

// The level check: what would make a level unwinnable or broken in the web game, found before it
// is published. Each problem names the object at cause (empty for the level as a whole).
namespace orva::game {

struct LevelProblem {
    std::string object; // the object's name; empty when the problem is the level's
    std::string text;   // one sentence
};

// Every problem of `scene`, rule by rule (level_check.cpp holds the table of rules), each rule's
// problems in the scene's storage order. Only what the web build exports counts: visible objects.
// An empty list: nothing found.
std::vector<LevelProblem> checkLevel(const Scene& scene);

// The line the Messages window, the size report and the terminal show: "<object>: <text>", or the
// text alone for the level's own problems; `level`, when not empty, goes first ("Cave: ...").
std::string levelProblemLine(const LevelProblem& problem, const std::string& level = {});

// The problems of every level of a game as lines, each level's name first when there are several.
std::vector<std::string> checkGameLevels(const std::vector<GameLevel>& levels);

} // namespace orva::game
