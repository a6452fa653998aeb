# The layering rule of src/: the layers point one way,
#   app -> editor -> render / document / game -> io -> scene
# and every #include in a source or header keeps to it. Fails listing each forbidden include as
# "file:line: #include ...: why".
# Run as: cmake -DSOURCE_DIR=<src> -P check_layer_includes.cmake
#
# One row per folder of src/ ("." is the root, which holds version.h):
#   may include:     the other folders of ours it may include; its own folder and version.h always.
#   may not include: the platform headers it must not see at all: SDL (SDL3/, SDL_*.h),
#                    GL (GL/, GLES*/, KHR/, EGL/, glad) and ImGui (imgui*.h, backends/imgui_*.h), or
#                    only ImGui's platform and renderer backends (ImGuiBackends: backends/imgui_impl_*.h).
# A folder holding sources without a row fails too, so a new layer starts with its rule.
set(rules
    # folder  | may include                          | may not include
    ".        | -                                    | SDL GL ImGui"
    "scene    | -                                    | SDL GL ImGui"
    "io       | scene                                | SDL GL ImGui"
    "document | io scene                             | SDL GL ImGui"
    "game     | io scene                             | SDL GL ImGui"
    "render   | io scene                             | SDL ImGui"
    "editor   | render document game io scene        | SDL GL ImGuiBackends"
    "app      | editor render document game io scene | GL"
)

cmake_minimum_required(VERSION 3.25)

set(platform_SDL "^SDL")
set(platform_GL "^(GL|GLES[0-9]*|KHR|EGL)/|^glad")
set(platform_ImGui "(^|/)imgui")
set(platform_ImGuiBackends "(^|/)imgui_impl")

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "SOURCE_DIR is not a folder: '${SOURCE_DIR}'")
endif()

# Parse the table.
set(folders "")
foreach(row IN LISTS rules)
    string(REPLACE "|" ";" cells "${row}")
    list(GET cells 0 folder)
    list(GET cells 1 mayInclude)
    list(GET cells 2 mayNotInclude)
    string(STRIP "${folder}" folder)
    separate_arguments(mayInclude UNIX_COMMAND "${mayInclude}")
    separate_arguments(mayNotInclude UNIX_COMMAND "${mayNotInclude}")
    list(REMOVE_ITEM mayInclude "-")
    list(REMOVE_ITEM mayNotInclude "-")
    list(APPEND folders "${folder}")
    set(allowed_${folder} ${mayInclude})
    if(NOT folder STREQUAL ".")
        list(APPEND allowed_${folder} "${folder}")
    endif()
    set(banned_${folder} ${mayNotInclude})
endforeach()
set(layers ${folders})
list(REMOVE_ITEM layers ".")

# Why `folder` may not include `path`; empty when it may.
function(include_fault folder path out)
    set(fault "")
    if(path MATCHES "(^|/)\\.\\./")
        set(fault "includes name their folder from the source root, not a relative path")
    else()
        foreach(platform IN LISTS banned_${folder})
            if(path MATCHES "${platform_${platform}}")
                set(fault "${folder}/ may not include ${platform} headers")
                break()
            endif()
        endforeach()
        if(NOT fault AND path MATCHES "^([^/]+)/")
            set(target "${CMAKE_MATCH_1}")
            if(target IN_LIST layers AND NOT target IN_LIST allowed_${folder})
                set(fault "${folder}/ may not include ${target}/")
            endif()
        endif()
    endif()
    set(${out} "${fault}" PARENT_SCOPE)
endfunction()

set(extensions h hpp inl c cpp cc)
# Stand-ins for the characters a line may hold that would split or join list elements.
string(ASCII 1 bs)
string(ASCII 2 sc)
string(ASCII 3 lb)
string(ASCII 4 rb)
set(offenders "")
set(count 0)
# Every folder that holds sources needs a row.
file(GLOB children RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(child IN LISTS children)
    if(IS_DIRECTORY "${SOURCE_DIR}/${child}" AND NOT child IN_LIST folders)
        set(globs "")
        foreach(ext IN LISTS extensions)
            list(APPEND globs "${SOURCE_DIR}/${child}/*.${ext}")
        endforeach()
        file(GLOB_RECURSE stray ${globs})
        if(stray)
            list(APPEND offenders "${child}/ holds sources but has no row in the layer table")
        endif()
    endif()
endforeach()

foreach(folder IN LISTS folders)
    set(globs "")
    foreach(ext IN LISTS extensions)
        list(APPEND globs "${SOURCE_DIR}/${folder}/*.${ext}")
    endforeach()
    if(folder STREQUAL ".")
        file(GLOB files ${globs})
    else()
        file(GLOB_RECURSE files ${globs})
    endif()
    list(SORT files)
    foreach(file IN LISTS files)
        math(EXPR count "${count} + 1")
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
        # One list element per line: characters CMake lists treat specially are swapped out first.
        file(READ "${file}" text)
        string(REPLACE "\r" "" text "${text}")
        string(REPLACE "\\" "${bs}" text "${text}")
        string(REPLACE ";" "${sc}" text "${text}")
        string(REPLACE "[" "${lb}" text "${text}")
        string(REPLACE "]" "${rb}" text "${text}")
        string(REPLACE "\n" ";" lines "${text}")
        set(lineNumber 0)
        foreach(line IN LISTS lines)
            math(EXPR lineNumber "${lineNumber} + 1")
            if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^\">]+)[\">]")
                set(path "${CMAKE_MATCH_2}")
                include_fault("${folder}" "${path}" fault)
                if(fault)
                    if(CMAKE_MATCH_1 STREQUAL "<")
                        set(spelled "<${path}>")
                    else()
                        set(spelled "\"${path}\"")
                    endif()
                    list(APPEND offenders "${name}:${lineNumber}: #include ${spelled}: ${fault}")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

if(count EQUAL 0)
    message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
list(LENGTH offenders faults)
if(faults GREATER 0)
    list(JOIN offenders "\n  " text)
    string(REPLACE "${bs}" "\\" text "${text}")
    string(REPLACE "${sc}" ";" text "${text}")
    string(REPLACE "${lb}" "[" text "${text}")
    string(REPLACE "${rb}" "]" text "${text}")
    message(FATAL_ERROR "${faults} layering fault(s) under ${SOURCE_DIR}:\n  ${text}")
endif()
message(STATUS "${count} sources under ${SOURCE_DIR} checked: every include keeps to the layers")
