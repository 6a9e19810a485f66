#pragma once

#include "dsp/EngineSettings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace morsello
{
// One layer kind under test, for suites that run once per bread kind and once per filling kind.
struct KindCase
{
    bool isBread;
    int kind;
};

inline void PrintTo (const KindCase& c, std::ostream* os)
{
    *os << (c.isBread ? "bread " : "filling ") << c.kind;
}

// Every bread kind, then every filling kind.
inline std::vector<KindCase> everyKind()
{
    std::vector<KindCase> cases;

    for (int kind = 0; kind < kNumBreadTypes; ++kind)
        cases.push_back ({ true, kind });

    for (int kind = 0; kind < kNumFillingTypes; ++kind)
        cases.push_back ({ false, kind });

    return cases;
}

// `settings` with one kind alone heard: the kind under test at full amount (on both breads for a
// bread kind) and the other layers at none, a granular filling between bread kinds or filter
// breads around a filling kind. Everything else is left as `settings` has it.
inline EngineSettings withKindAlone (EngineSettings settings, const KindCase& c)
{
    settings[ParameterIndex::breadType] = (float) (c.isBread ? c.kind : toIndex (BreadType::filter));
    settings[ParameterIndex::fillingType] = (float) (c.isBread ? 0 : c.kind);
    settings[ParameterIndex::left3] = settings[ParameterIndex::right3] = c.isBread ? 1.0f : 0.0f;
    settings[ParameterIndex::fill4] = c.isBread ? 0.0f : 1.0f;
    return settings;
}

// A test name for each case: "bread4", "filling7".
inline std::string kindCaseName (const testing::TestParamInfo<KindCase>& param)
{
    return std::string (param.param.isBread ? "bread" : "filling") + std::to_string (param.param.kind);
}
} // namespace morsello
