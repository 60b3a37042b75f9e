/*
 * Narrows Highway's dispatch to one target at a time, among those both compiled in and supported,
 * and runs the test under each.
 */
#include "EachInstructionSet.h"

#include <hwy/targets.h>

#include <cstdint>

void ForEachInstructionSet(const std::function<void(const std::string& name)>& test)
{
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        test(hwy::TargetName(target));
    }
    hwy::SetSupportedTargetsForTest(0);  // back to what the processor has
}
