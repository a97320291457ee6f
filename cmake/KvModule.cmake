# kv_module(<folder> [DEPS <folder>...])
#
# Every source folder gives two libraries:
#   kv_<folder>     the logic that needs no window: every .cpp of the folder except those
#                   under ui/ (and main/); it must not include wx and does not link it;
#   kv_<folder>_ui  the window classes under <folder>/ui/, linked with wx.
# Sources are found by globbing, so adding a file needs no edit here.
function(kv_module name)
  cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/${name})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(core)
  set(ui)
  foreach(f IN LISTS all)
    file(RELATIVE_PATH rel ${dir} ${f})
    if(rel MATCHES "^(main|com)/")
      continue()
    elseif(rel MATCHES "(^|/)ui/")
      list(APPEND ui ${f})
    else()
      list(APPEND core ${f})
    endif()
  endforeach()

  set(core_deps)
  set(ui_deps)
  foreach(d IN LISTS KV_DEPS)
    list(APPEND core_deps kv_${d})
    list(APPEND ui_deps kv_${d}_ui)
  endforeach()

  if(core)
    add_library(kv_${name} STATIC ${core})
    target_include_directories(kv_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(kv_${name} PUBLIC ${core_deps} PkgConfig::ODBC
                          PkgConfig::XLSXWRITER Threads::Threads ${CMAKE_DL_LIBS})
  else()
    add_library(kv_${name} INTERFACE)
    target_include_directories(kv_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(kv_${name} INTERFACE ${core_deps} PkgConfig::ODBC
                          PkgConfig::XLSXWRITER Threads::Threads ${CMAKE_DL_LIBS})
  endif()

  if(ui)
    add_library(kv_${name}_ui STATIC ${ui})
    target_link_libraries(kv_${name}_ui PUBLIC kv_${name} ${ui_deps} ${wxWidgets_LIBRARIES})
    target_include_directories(kv_${name}_ui PUBLIC ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(kv_${name}_ui PUBLIC ${wxWidgets_DEFINITIONS})
    target_compile_options(kv_${name}_ui PUBLIC ${wxWidgets_CXX_FLAGS})
  else()
    add_library(kv_${name}_ui INTERFACE)
    target_link_libraries(kv_${name}_ui INTERFACE kv_${name} ${ui_deps} ${wxWidgets_LIBRARIES})
    target_include_directories(kv_${name}_ui INTERFACE ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(kv_${name}_ui INTERFACE ${wxWidgets_DEFINITIONS})
    target_compile_options(kv_${name}_ui INTERFACE ${wxWidgets_CXX_FLAGS})
  endif()
endfunction()
