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

# Rank of a top-level source folder in VARNIK_LAYER_FOLDERS, or -1 when it is not a layer.
function(varnik_layer_rank folder out)
    set(rank 0)
    foreach(layer IN LISTS VARNIK_LAYER_FOLDERS)
        string(REPLACE "|" ";" names "${layer}")
        if(folder IN_LIST names)
            set(${out} ${rank} PARENT_SCOPE)
            return()
        endif()
        math(EXPR rank "${rank} + 1")
    endforeach()
    set(${out} -1 PARENT_SCOPE)
endfunction()

# Checks every source under `root` (a folder whose first-level folders are layers) and fails on an
# include that climbs.
function(varnik_check_layer_includes root)
    file(GLOB_RECURSE sources RELATIVE "${root}" CONFIGURE_DEPENDS "${root}/*.h" "${root}/*.cpp")
    set(offences "")
    foreach(source IN LISTS sources)
        string(REGEX MATCH "^[^/]+" own "${source}")
        varnik_layer_rank("${own}" own_rank)
        if(own_rank LESS 0)
            continue()
        endif()
        file(STRINGS "${root}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[A-Za-z]+/")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([A-Za-z]+)/.*$" "\\1" target "${line}")
            varnik_layer_rank("${target}" target_rank)
            if(target_rank GREATER own_rank)
                string(STRIP "${line}" line)
                list(APPEND offences "  ${source}: ${line}")
            endif()
        endforeach()
    endforeach()
    if(offences)
        list(JOIN offences "\n" text)
        message(FATAL_ERROR "These includes name a higher layer than the file's own:\n${text}\n"
                            "Move the code down, or the include up; see the layer list in cmake/VarnikLayers.cmake.")
    endif()
endfunction()
