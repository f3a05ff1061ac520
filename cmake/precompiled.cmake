# Precompiled headers: the standard library, nlohmann::json, Qt Widgets and googletest cost
# seconds per file to parse and hardly ever change, so each target parses them once.
# Sources still include what they use; configure with -DTOVRIN_PCH=OFF to prove it.
option(TOVRIN_PCH "Precompile the heavy system headers" ON)

set(TOVRIN_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <filesystem> <fstream> <functional>
  <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread> <utility>
  <vector>)
set(TOVRIN_PCH_JSON <nlohmann/json.hpp>)
set(TOVRIN_PCH_QT
  <QApplication> <QColor> <QFrame> <QGridLayout> <QHBoxLayout> <QImage> <QLabel> <QLineEdit>
  <QObject> <QPainter> <QPointer> <QPushButton> <QString> <QTimer> <QVBoxLayout> <QWidget>)
set(TOVRIN_PCH_QTEST <QTest>)
set(TOVRIN_PCH_TEST <gtest/gtest.h>)
set(TOVRIN_PCH_MOCK <gmock/gmock.h>)

# tovrin_precompile(target [JSON] [QT] [QTEST] [TEST] [MOCK]): the standard headers, plus
# the groups named. Worth it only for targets of many files.
function(tovrin_precompile target)
  if(NOT TOVRIN_PCH)
    return()
  endif()
  set(groups JSON QT QTEST TEST MOCK)
  cmake_parse_arguments(PARSE_ARGV 1 arg "${groups}" "" "")
  set(headers ${TOVRIN_PCH_STD})
  foreach(group ${groups})
    if(arg_${group})
      list(APPEND headers ${TOVRIN_PCH_${group}})
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
