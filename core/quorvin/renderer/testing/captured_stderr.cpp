/*
 * Points std::cerr at its own buffer for its lifetime, then restores the previous buffer.
 */
#include "renderer/testing/captured_stderr.hpp"

#include <iostream>

CapturedStderr::CapturedStderr() : previous_(std::cerr.rdbuf(&buffer_)) {}

CapturedStderr::~CapturedStderr() { std::cerr.rdbuf(previous_); }
