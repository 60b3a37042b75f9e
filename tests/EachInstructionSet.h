// EachInstructionSet: a test run once for every instruction set that the vector kernels were
// built for and this processor has, so that each of their forms is held to the plain one.
#pragma once

#include <functional>
#include <string>

/// Calls `test` once per instruction set, with its name, with the kernels dispatching to it.
void ForEachInstructionSet(const std::function<void(const std::string& name)>& test);
