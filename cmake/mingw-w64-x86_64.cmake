# Cross build for 64-bit Windows with MinGW-w64; tests run under Wine. With the Windows Qt
# that scripts/build-windows-qt puts in its cache, the GUI and tovrin.exe build too; with the
# libqpdf of scripts/build-windows-qpdf, the PDF tools.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-compilers.cmake)
# wine-run starts a program again only when Wine itself failed to start it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)

# var: the folder the scripts/build-windows-* script puts a library in: as given (cache or
# environment), else name in the user's cache.
macro(tovrin_cache_folder var name)
  if(NOT ${var})
    if(DEFINED ENV{${var}})
      set(${var} "$ENV{${var}}")
    elseif(DEFINED ENV{XDG_CACHE_HOME})
      set(${var} "$ENV{XDG_CACHE_HOME}/tovrin/${name}")
    else()
      set(${var} "$ENV{HOME}/.cache/tovrin/${name}")
    endif()
  endif()
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ${var})
endmacro()

tovrin_cache_folder(TOVRIN_WINDOWS_QT_DIR qt-6.4.2-mingw-static)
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
tovrin_cache_folder(TOVRIN_WINDOWS_QPDF_DIR qpdf-11.3.0-mingw-static)
if(EXISTS "${TOVRIN_WINDOWS_QPDF_DIR}/tovrin-qpdf.stamp")
  list(APPEND CMAKE_FIND_ROOT_PATH "${TOVRIN_WINDOWS_QPDF_DIR}")
endif()

# The static minizip and zlib of scripts/build-windows-minizip (scripts/test-windows builds them
# when missing): the support bundle's .zip.
tovrin_cache_folder(TOVRIN_WINDOWS_MINIZIP_DIR minizip-1.1-mingw-static)
if(EXISTS "${TOVRIN_WINDOWS_MINIZIP_DIR}/tovrin-minizip.stamp")
  list(APPEND CMAKE_FIND_ROOT_PATH "${TOVRIN_WINDOWS_MINIZIP_DIR}")
endif()

# Google Benchmark for the Windows backend's benchmarks, when scripts/build-windows-benchmark
# has put it in its cache (not needed for the tests).
tovrin_cache_folder(TOVRIN_WINDOWS_BENCHMARK_DIR benchmark-1.7.1-mingw-static)
if(EXISTS "${TOVRIN_WINDOWS_BENCHMARK_DIR}/tovrin-benchmark.stamp")
  list(APPEND CMAKE_FIND_ROOT_PATH "${TOVRIN_WINDOWS_BENCHMARK_DIR}")
endif()
