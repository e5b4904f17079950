# A test that hangs fails within a few times its real run, naming itself (the output ctest shows ends
# at the test that hung), instead of holding the suite for a quarter of an hour.
#
# kestal_test_timeout(<variable> <seconds>): the ctest time-out of a run whose longest measured time is
# <seconds> (on two cores of a busy machine): four times that, at least a minute, so that tests added
# meanwhile and a slower machine fit; times KESTAL_TEST_TIME_FACTOR in a build that runs slower
# (scripts/sanitize's programs took up to twice as long as the quick build's on the same machine: 3),
# which -DKESTAL_TEST_TIME_FACTOR=<n> sets for any other.
if(NOT DEFINED KESTAL_TEST_TIME_FACTOR)
    if(KESTAL_SANITIZE)
        set(KESTAL_TEST_TIME_FACTOR 3)
    else()
        set(KESTAL_TEST_TIME_FACTOR 1)
    endif()
endif()

function(kestal_test_timeout variable seconds)
    math(EXPR timeout "4 * ${seconds}")
    if(timeout LESS 60)
        set(timeout 60)
    endif()
    math(EXPR timeout "${timeout} * ${KESTAL_TEST_TIME_FACTOR}")
    set(${variable} ${timeout} PARENT_SCOPE)
endfunction()

# Every test without a time-out of its own (a fuzz target's corpus replay, a script) gets that of a
# short run: ctest takes its default from the build folder's DartConfiguration.tcl.
function(kestal_default_test_timeout)
    kestal_test_timeout(timeout 15)
    file(WRITE ${CMAKE_BINARY_DIR}/DartConfiguration.tcl "TimeOut: ${timeout}\n")
endfunction()
