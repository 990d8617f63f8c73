# Fails when a source file includes a header of a layer above its own.
#
#   cmake -DROOT=<source tree> -P CheckLayers.cmake
#
# The core's layers, lowest first; a folder may include its own headers and those of lower
# ranks. Folders of equal rank (recovery and signatures; cli, ui and preview) do not see each
# other. A test folder tests/X sees what X sees, the test support code, and the test helpers of
# its own layer and the lower ones.
cmake_minimum_required(VERSION 3.25)

set(layer_base 0)
set(layer_platform 1)
# The Windows 9x driver's module stands beside the platform layer: it uses only base.
set(layer_driver 1)
set(layer_services 2)
set(layer_io 3)
set(layer_partitions 4)
set(layer_fs 5)
set(layer_recovery 6)
set(layer_signatures 6)
set(layer_app 7)
set(layer_cli 8)
set(layer_preview 8)
set(layer_ui 9)
# Shared libraries loaded by name: the services layer includes the resource library's interface,
# the signatures layer the signature library's. The signature library itself (sigprobe) has no
# rank: it stands alone and includes only its own headers.
set(extra_services langpack)
set(extra_signatures sigprobe)
# The preview layer includes the preview plug-in's interface.
set(extra_preview peekplug)

if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(violations "")

# check_folder(FOLDER LAYER EXTRA...): every include in FOLDER (recursively) against LAYER.
function(check_folder folder layer)
  set(own_rank ${layer_${layer}})
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z_]+)/([^\"]*)\".*" "\\1" top "${line}")
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      set(allowed FALSE)
      if(top STREQUAL layer)
        set(allowed TRUE)
      elseif(DEFINED layer_${top} AND layer_${top} LESS own_rank)
        set(allowed TRUE)
      elseif(top IN_LIST extra_${layer})
        set(allowed TRUE)
      elseif(top STREQUAL "tests" AND folder MATCHES "^tests/")
        # Test support code, the folder's own helpers, and the helpers of the tests of this layer
        # or a lower one.
        string(REGEX REPLACE "^tests/([A-Za-z_]+)/.*" "\\1" tested "${header}")
        if(tested STREQUAL "support" OR tested STREQUAL layer OR "tests/${tested}" STREQUAL folder OR
           (DEFINED layer_${tested} AND layer_${tested} LESS own_rank))
          set(allowed TRUE)
        endif()
      endif()
      if(NOT allowed)
        file(RELATIVE_PATH rel "${ROOT}" "${file}")
        string(APPEND violations "\n  ${rel}: ${header} (layer ${layer} may not use ${top})")
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

foreach(layer sigprobe base platform driver services io partitions fs recovery signatures app cli preview ui)
  if(IS_DIRECTORY "${ROOT}/${layer}")
    check_folder(${layer} ${layer})
  endif()
  if(IS_DIRECTORY "${ROOT}/tests/${layer}")
    check_folder(tests/${layer} ${layer})
  endif()
endforeach()
# Fuzz targets and the shared test support reach the whole core and its test helpers, never a
# front end; the fuzz targets also run the signature library's processors and the preview
# plug-in's RTF reader and cryptback's backup reader.
set(extra_app sigprobe peekplug cryptback)
foreach(folder tests/fuzz tests/support)
  if(IS_DIRECTORY "${ROOT}/${folder}")
    check_folder(${folder} app)
  endif()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes of a higher layer:${violations}")
endif()
message(STATUS "Layers: no include reaches a higher layer")
