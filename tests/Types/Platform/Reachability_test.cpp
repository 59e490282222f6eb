/*
 * Checks that platform::TcpConnects reports true only when a local TCP listener is really there,
 * and false for a closed port, an empty host, port 0, a host with an embedded NUL, or a name that
 * does not resolve.
 */
#include "Types/Platform/internal/Reachability.h"

#include <boost/test/unit_test.hpp>

#include "support/LocalHttpServer.h"
#include "support/TcpListener.h"

BOOST_AUTO_TEST_SUITE(Reachability)

BOOST_AUTO_TEST_CASE(ConnectsOnlyWhereSomethingListens) {
  tessaron_test::TcpListener listener;
  const auto port = static_cast<uint16_t>(listener.port());
  BOOST_TEST(platform::TcpConnects("127.0.0.1", port));
  BOOST_TEST(platform::TcpConnects("localhost", port));
  BOOST_TEST(listener.Accepted(1) >= 1);

  const auto closed = static_cast<uint16_t>(tessaron_test::LocalHttpServer::ClosedPort());
  BOOST_TEST(!platform::TcpConnects("127.0.0.1", closed));
  BOOST_TEST(!platform::TcpConnects("", port));
  BOOST_TEST(!platform::TcpConnects("127.0.0.1", 0));
  BOOST_TEST(!platform::TcpConnects(std::string("127.0.0.1\0x", 11), port));
  BOOST_TEST(!platform::TcpConnects("name.invalid", port));
}

BOOST_AUTO_TEST_SUITE_END()
