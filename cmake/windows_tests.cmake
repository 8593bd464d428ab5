# The tests of the Windows build, run under Wine on the Linux machine that
# cross-builds them (make test-windows): GoogleTest built for Windows from
# Debian's sources, the test program run through the Wine loader with a
# Wine prefix of this build tree's own, and the paths the tests start the
# programs by in Windows form (Wine shows the Linux root as Z:).
enable_testing()

set(QUORVANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian: googletest)")
if(NOT EXISTS ${QUORVANE_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${QUORVANE_GTEST_SOURCE}: install them with "
                      "sudo scripts/install-test-deps windows")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUORVANE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# Cases of the portable tests that check what only a POSIX host does, and
# why (the Windows host's own answers are in tests/host/windows_host_test.cpp):
set(QUORVANE_WINDOWS_EXCLUDED_CASES
    # A file system whose names keep their letter case: two files told apart
    # by case alone, a name in another case that does not exist, a flag in
    # capitals that a mailer would not see.
    */DosFilesTest.OpeningExistingFilesByDosName/*
    */LineAppendTest.MissingFileIsCreatedAndAnotherCaseReused/Real
    OutboundPhaseTest.ModeExtensionAndAnEarlierLineKept
    BusyFlagTest.UpperCaseFlagDoesNotCount
    HubLockTest.LockFileInOtherLettersIsUsedAndTheControlFileComesFirst
    */DosFilesTest.FindFirstFileCodes/*
    */DosFilesTest.DeleteFiles/Real
    */DosFilesTest.LookupsSeeTheDirectoryAsItIsNow/Real
    # Control bytes in a report file's name, which Windows refuses.
    RunScreenTest.ReportFileBytesReachTheTerminalOnlyAsGlyphs
    # The POSIX host's answers, row by row: bytes in names, a rename over a
    # file another program has open, C: as the root.
    */FileSystemTest.BothAnswerAlike/*
    DosFilesHostTest.CurrentDriveAndDirectory
    # Process 1 (init) always runs on Linux.
    BusyFlagTest.FlagsOfLiveProcessesAndOfTheMailerAreHonoured
    # The POSIX host's standard PATH, and its COMSPEC taken (EnvironmentTest
    # covers both hosts' choices).
    ProgramSearchPathTest.ThePathVariableOrTheStandardList
    ArchivePhaseTest.CommandProcessorFromTheEnvironment
    # Wine 8 has no FileRenameInfoEx: a report cannot be renamed over a
    # file another program has open there, as it can on Windows 10.
    WindowsFileSystemTest.AReportIsReplacedWhileTheMailerReadsIt
    # /dev/full.
    TextFilesDiskFullTest.*
    # The memory disk's whole runs and DOS names in /hub, a POSIX path.
    FaultTableTest.*
    CheckTest.ASmallHubLineByLine
    CheckTest.ExitCodesAndTheLinesThatSayWhy
    */OverwriteTest.TheFileHoldsJustWhatWasWritten/Memory
)

set(QUORVANE_WINE_LOADER /usr/lib/wine/wine64 CACHE FILEPATH "The Wine loader (Debian: wine64)")
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  if(NOT EXISTS ${QUORVANE_WINE_LOADER})
    message(FATAL_ERROR "No Wine loader at ${QUORVANE_WINE_LOADER}: install it with "
                        "sudo scripts/install-test-deps windows")
  endif()
  # Never the user's ~/.wine: a prefix made for this tree on the first run.
  # GTEST_FILTER leaves out the cases below from the listing that CTest
  # takes its tests from (a test's own --gtest_filter wins over it).
  # scripts/wine-run runs a test again only where Wine's loader itself died
  # as it exited.
  list(JOIN QUORVANE_WINDOWS_EXCLUDED_CASES ":" excluded_cases)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all
                                    GTEST_FILTER=-${excluded_cases} ${CMAKE_SOURCE_DIR}/scripts/wine-run
                                    ${QUORVANE_WINE_LOADER})
endif()

# A Linux path as the Windows programs under Wine see it.
function(quorvane_wine_path output path)
  set(${output} "Z:${path}" PARENT_SCOPE)
endfunction()

# What does not run on Windows, and why:
# - a real terminal in tmux, binkd, the tmpfs of a small disk, and the
#   install and the Debian package are Linux peers;
# - signals, fork, preloaded libraries (LD_PRELOAD) and POSIX permission
#   bits and symbolic links are what the POSIX host is built on, and the
#   tests of its half of the host wall are for that half alone.
set(QUORVANE_WINDOWS_EXCLUDED_TESTS
    tests/driver/screen_binary_test.cpp   # tmux
    tests/outbound/binkd_test.cpp         # binkd
    tests/outbound/signal_run_test.cpp    # signals, preloaded libraries
    tests/outbound/real_run_test.cpp      # preloaded libraries (instant sleep, stalled open)
    tests/outbound/archiver_test.cpp      # zip and arc for Linux
    tests/outbound/archiver_limit_test.cpp  # shell scripts as archivers, process groups
    tests/driver/hostile_sizes_test.cpp   # a tmpfs of a small size
    tests/install/man_page_test.cpp       # man and groff
    tests/host/executable_test.cpp        # /proc/self/exe, symbolic links
    # fork, exec and the wait status of a POSIX process, FIFOs, permission
    # bits: what these check of the POSIX host; the Windows programs are run
    # by windows_run_test.cpp instead.
    tests/driver/binary_test.cpp
    tests/driver/check_binary_test.cpp
    tests/control/control_binary_test.cpp
    tests/report/report_binary_test.cpp
    tests/dos/replacement_test.cpp
    tests/qvcmd/qvcmd_test.cpp              # programs as executable files without a suffix
    tests/dos/program_runner_test.cpp
    tests/driver/hub_lock_binary_test.cpp
    tests/driver/root_run_binary_test.cpp   # root, users and groups, symbolic links
)
file(GLOB_RECURSE QUORVANE_POSIX_HOST_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/posix/*_test.cpp)

file(GLOB_RECURSE QUORVANE_FAKE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fakes/*.cpp)
list(FILTER QUORVANE_FAKE_SOURCES EXCLUDE REGEX ".*/tests/fakes/small_disk\\.cpp$")
add_library(quorvane_fakes STATIC ${QUORVANE_FAKE_SOURCES})
target_include_directories(quorvane_fakes PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(quorvane_fakes PUBLIC quorvane_core gtest)
target_compile_options(quorvane_fakes PRIVATE ${QUORVANE_WARNINGS})

file(GLOB_RECURSE QUORVANE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
foreach(excluded ${QUORVANE_WINDOWS_EXCLUDED_TESTS})
  list(REMOVE_ITEM QUORVANE_TEST_SOURCES ${CMAKE_SOURCE_DIR}/${excluded})
endforeach()
if(QUORVANE_POSIX_HOST_TESTS)
  list(REMOVE_ITEM QUORVANE_TEST_SOURCES ${QUORVANE_POSIX_HOST_TESTS})
endif()
add_executable(quorvane_tests ${QUORVANE_TEST_SOURCES})
target_link_libraries(quorvane_tests PRIVATE quorvane_fakes gtest_main)
target_compile_options(quorvane_tests PRIVATE ${QUORVANE_WARNINGS})
quorvane_wine_path(quorvane_binary ${CMAKE_BINARY_DIR}/quorvane.exe)
quorvane_wine_path(qvcmd_binary ${CMAKE_BINARY_DIR}/qvcmd.exe)
quorvane_wine_path(source_dir ${CMAKE_SOURCE_DIR})
target_compile_definitions(quorvane_tests PRIVATE QUORVANE_BINARY="${quorvane_binary}"
                                                  QVCMD_BINARY="${qvcmd_binary}" QUORVANE_SOURCE_DIR="${source_dir}")
add_dependencies(quorvane_tests quorvane qvcmd)
# The list of what is left out changes what CTest finds: the test program is
# linked again, and its tests listed again, when it does.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/windows_excluded_cases.txt CONTENT "${CMAKE_CROSSCOMPILING_EMULATOR}\n")
set_property(TARGET quorvane_tests APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/windows_excluded_cases.txt)
# The first start of Wine in a new prefix takes a while.
gtest_discover_tests(quorvane_tests DISCOVERY_TIMEOUT 300 PROPERTIES TIMEOUT 600)
