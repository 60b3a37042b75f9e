#include "EachInstructionSet.h"

// Built with one instruction set, chosen when compiling: the kernels have no other.
void ForEachInstructionSet(const std::function<void(const std::string& name)>& test)
{
    test("the one it was built for");
}
