# The layers of the source tree, lowest first. A file may include headers of its own layer and of the layers
# below it; an include that names a higher layer's folder stops configuration with the offending lines.
set(VARNIK_LAYER_FOLDERS
    "Shared"                # varnik_foundation
    "RichText"              # varnik_richtext
    "Models|Persistence"    # varnik_store
    "Platform"              # varnik_platform
    "Services"              # varnik_services
    "VarnikWidget"          # the widget plug-in and host: the core only
    "AppState"              # varnik_app_state: the running application's state, no widgets
    "Features"              # varnik_features_logic and the views of varnik_ui
    "App")                  # the application shell of varnik_ui, at the top: it includes views

# The feature folders inside Features, in the same way: a folder includes only the folders before it, so the
# rows can be read without the board page, and a page without the panes built on it.
set(VARNIK_FEATURE_FOLDERS
    "Common"                # values, symbols and small controls every feature uses
    "Editor"                # the formatted-text editor
    "EntryRows"             # the rows of entries
    "Board"                 # a board's page, built from the rows
    "Sidebar"
    "Settings"
    "DesktopBoard"
    "QuickEntry"
    "Search"
    "Upcoming"              # the todo lists Completed builds on
    "Completed")

# Rank of a first-level folder in the list named `layers`, or -1 when it is not in it.
function(varnik_layer_rank layers folder out)
    set(rank 0)
    foreach(layer IN LISTS ${layers})
        string(REPLACE "|" ";" names "${layer}")
        if(folder IN_LIST names)
            set(${out} ${rank} PARENT_SCOPE)
            return()
        endif()
        math(EXPR rank "${rank} + 1")
    endforeach()
    set(${out} -1 PARENT_SCOPE)
endfunction()

# Checks every source under `root` (a folder whose first-level folders are the layers named in the list
# `layers`) and fails on an include that climbs. `prefix` is what includes put before a layer's folder.
function(varnik_check_includes_climb root layers prefix)
    file(GLOB_RECURSE sources RELATIVE "${root}" CONFIGURE_DEPENDS "${root}/*.h" "${root}/*.cpp")
    set(offences "")
    foreach(source IN LISTS sources)
        string(REGEX MATCH "^[^/]+" own "${source}")
        varnik_layer_rank(${layers} "${own}" own_rank)
        if(own_rank LESS 0)
            continue()
        endif()
        file(STRINGS "${root}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"${prefix}[A-Za-z]+/")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"${prefix}([A-Za-z]+)/.*$" "\\1" target "${line}")
            varnik_layer_rank(${layers} "${target}" target_rank)
            if(target_rank GREATER own_rank)
                string(STRIP "${line}" line)
                list(APPEND offences "  ${prefix}${source}: ${line}")
            endif()
        endforeach()
    endforeach()
    if(offences)
        list(JOIN offences "\n" text)
        message(FATAL_ERROR "These includes name a higher layer than the file's own:\n${text}\n"
                            "Move the code down, or the include up; see the lists in cmake/VarnikLayers.cmake.")
    endif()
endfunction()

# Both rules: the layers of the source tree, and the feature folders among themselves.
function(varnik_check_layer_includes root)
    varnik_check_includes_climb("${root}" VARNIK_LAYER_FOLDERS "")
    varnik_check_includes_climb("${root}/Features" VARNIK_FEATURE_FOLDERS "Features/")
endfunction()
