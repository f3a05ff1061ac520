# Cross build for 64-bit Windows with MinGW-w64; tests run under Wine. With the Windows Qt
# that scripts/build-windows-qt puts in its cache, the GUI and tovrin.exe build too; with the
# libqpdf of scripts/build-windows-qpdf, the PDF tools.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-compilers.cmake)
# wine-run starts a program again only when Wine itself failed to start it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)

if(NOT TOVRIN_WINDOWS_QT_DIR)
  if(DEFINED ENV{TOVRIN_WINDOWS_QT_DIR})
    set(TOVRIN_WINDOWS_QT_DIR "$ENV{TOVRIN_WINDOWS_QT_DIR}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(TOVRIN_WINDOWS_QT_DIR "$ENV{XDG_CACHE_HOME}/tovrin/qt-6.4.2-mingw-static")
  else()
    set(TOVRIN_WINDOWS_QT_DIR "$ENV{HOME}/.cache/tovrin/qt-6.4.2-mingw-static")
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOVRIN_WINDOWS_QT_DIR)
if(EXISTS "${TOVRIN_WINDOWS_QT_DIR}/tovrin-qt.stamp")
  # moc, rcc and uic are the host's (qt6-base-dev, the same version).
  set(QT_HOST_PATH /usr)
  file(GLOB _tovrin_host_qt_config /usr/lib/*/cmake/Qt6/Qt6Config.cmake /usr/lib/cmake/Qt6/Qt6Config.cmake)
  if(_tovrin_host_qt_config)
    list(GET _tovrin_host_qt_config 0 _tovrin_host_qt_config)
    get_filename_component(_tovrin_host_qt_cmake "${_tovrin_host_qt_config}" DIRECTORY)
    get_filename_component(QT_HOST_PATH_CMAKE_DIR "${_tovrin_host_qt_cmake}" DIRECTORY)
  endif()
  include("${TOVRIN_WINDOWS_QT_DIR}/lib/cmake/Qt6/qt.toolchain.cmake")
  set(TOVRIN_WINDOWS_QT_FOUND TRUE)
endif()

# The static libqpdf that scripts/build-windows-qpdf puts in its cache; without it the build
# goes on without qpdf.
if(NOT TOVRIN_WINDOWS_QPDF_DIR)
  if(DEFINED ENV{TOVRIN_WINDOWS_QPDF_DIR})
    set(TOVRIN_WINDOWS_QPDF_DIR "$ENV{TOVRIN_WINDOWS_QPDF_DIR}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(TOVRIN_WINDOWS_QPDF_DIR "$ENV{XDG_CACHE_HOME}/tovrin/qpdf-11.3.0-mingw-static")
  else()
    set(TOVRIN_WINDOWS_QPDF_DIR "$ENV{HOME}/.cache/tovrin/qpdf-11.3.0-mingw-static")
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOVRIN_WINDOWS_QPDF_DIR)
if(EXISTS "${TOVRIN_WINDOWS_QPDF_DIR}/tovrin-qpdf.stamp")
  list(APPEND CMAKE_FIND_ROOT_PATH "${TOVRIN_WINDOWS_QPDF_DIR}")
endif()

# Google Benchmark for the Windows backend's benchmarks, when scripts/build-windows-benchmark
# has put it in its cache (not needed for the tests).
if(NOT TOVRIN_WINDOWS_BENCHMARK_DIR)
  if(DEFINED ENV{TOVRIN_WINDOWS_BENCHMARK_DIR})
    set(TOVRIN_WINDOWS_BENCHMARK_DIR "$ENV{TOVRIN_WINDOWS_BENCHMARK_DIR}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(TOVRIN_WINDOWS_BENCHMARK_DIR "$ENV{XDG_CACHE_HOME}/tovrin/benchmark-1.7.1-mingw-static")
  else()
    set(TOVRIN_WINDOWS_BENCHMARK_DIR "$ENV{HOME}/.cache/tovrin/benchmark-1.7.1-mingw-static")
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOVRIN_WINDOWS_BENCHMARK_DIR)
if(EXISTS "${TOVRIN_WINDOWS_BENCHMARK_DIR}/tovrin-benchmark.stamp")
  list(APPEND CMAKE_FIND_ROOT_PATH "${TOVRIN_WINDOWS_BENCHMARK_DIR}")
endif()
