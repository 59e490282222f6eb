// The one translation unit that defines the Boost.Test entry point; every
// test program links it.
#define BOOST_TEST_MODULE tessaron
#include <boost/test/unit_test.hpp>
