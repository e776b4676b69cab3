#pragma once
// The puzzle sheet as batch mode's result: the puzzle read whole, the given
// letters drawn, the sheet formatted (core/puzzle/sheet.hpp), handed out a piece at a time.
#include <functional>
#include <memory>
#include <string>

#include "core/base/options.hpp"
#include "core/base/random.hpp"
#include "core/puzzle/letter_map.hpp"
#include "run/program.hpp"
#include "run/session.hpp"

// --give's value that has the check choose the letters.
inline constexpr char kGiveAuto[] = "auto";

// The sheet the command line asks for, made once the text can be read. rng
// stands right after the letter map; the given letters are drawn from it
// then, or chosen by the check with --give=auto. With a verdict to fill in
// (--check), the check's verdict is put there.
std::function<ResultWriter(Session& s)> sheet_result(const CommandLine& line, const LetterMap& letter_map,
                                                     const RandomGenerator& rng,
                                                     const std::shared_ptr<std::string>& verdict);
