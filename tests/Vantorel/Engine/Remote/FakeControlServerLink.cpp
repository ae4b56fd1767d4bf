// The remote client's fake control server, built into this test program too.
#include "Vantorel/Core/Client/Remote/FakeControlServer.cpp"
