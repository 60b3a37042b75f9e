/*
 * Switches the text scanner to each usable instruction set in turn and runs the test under it.
 */
#include "EachInstructionSet.h"

#include "TextScanInstructionSets.h"

#include <gtest/gtest.h>

void ForEachInstructionSet(const std::function<void(const std::string& name)>& test)
{
    // Read before the loop, which changes the set in use.
    const std::string_view chosen = text_scan::InstructionSetInUse();
    for (const std::string_view name : text_scan::UsableInstructionSets()) {
        ASSERT_TRUE(text_scan::UseInstructionSet(name)) << name;
        test(std::string(name));
    }
    text_scan::UseInstructionSet(chosen);  // back to what the processor was given
}
