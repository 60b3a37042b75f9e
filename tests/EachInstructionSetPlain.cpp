#include "EachInstructionSet.h"

// A build without vector kernels: the plain look is the only one.
void ForEachInstructionSet(const std::function<void(const std::string& name)>& test)
{
    test("plain");
}
