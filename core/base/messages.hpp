#pragma once
// Every message and note of both programs, once: the aborts, the refusals
// of a batch run, the command line's errors, the notes at the end. "%s"
// stands for a name or a number, filled in the order given. The dialogue's
// questions and the banners stay with the code that asks them.
#include <initializer_list>
#include <string>
#include <string_view>

namespace message {

// A run that fails while running: status 1.
inline constexpr char kCannotOpen[] = "Cannot open %s!!  Program aborted.";
inline constexpr char kCantOpenOutput[] = "Can't open %s!!  Program aborted.";
inline constexpr char kCannotRead[] = "Cannot read %s!!  Program aborted.";
inline constexpr char kCannotWrite[] = "Cannot write to %s!!  Program aborted.";
inline constexpr char kPrinterNotReady[] = "Printer is not ready!!  Program aborted.";
inline constexpr char kSameFile[] = "Input and output are the same file!!  Program aborted.";
inline constexpr char kInputIsKeyboard[] = "The input file is the keyboard input!!  Program aborted.";
inline constexpr char kKeyFileIsOutput[] = "The key file and the output are the same file!!  Program aborted.";
inline constexpr char kAnswerKeyIsInput[] = "The answer key and the input are the same file!!  Program aborted.";
inline constexpr char kAnswerKeyIsOutput[] = "The answer key and the output are the same file!!  Program aborted.";
inline constexpr char kOutOfMemory[] = "Out of memory!!  Program aborted.";
inline constexpr char kKeysEnded[] = "Keyboard input ended!!  Program aborted.";
inline constexpr char kKeysDiffer[] = "The two key numbers differ!!  Program aborted.";
inline constexpr char kNoKeyInFile[] = "%s holds no key number!!  Program aborted.";
inline constexpr char kNoEncodedText[] = "%s holds no encoded text!!  Program aborted.";
// A key typed at a terminal that is no number: the prompt comes again.
inline constexpr char kKeyIsWholeNumber[] = "The key is a whole number, such as 1234 or -17.";
inline constexpr char kTooManyGiven[] =
    "The puzzle holds only %s different letters, fewer than --give=%s!!  Program aborted.";
// Added under an abort when the output file was begun and is not whole.
inline constexpr char kOutputHoldsPart[] = "%s holds only the text before the failure.";

// The names an abort gives the streams that have none of their own.
inline constexpr char kStandardInput[] = "standard input";
inline constexpr char kStandardOutput[] = "standard output";
inline constexpr char kPrinter[] = "printer";
inline constexpr char kNullDevice[] = "/dev/null";

// The reason under an abort, on a line of its own.
inline constexpr char kReason[] = "(%s)";                                // the system's words
inline constexpr char kNamedReason[] = "(%s: %s)";                       // whose failure, and why
inline constexpr char kEndedWithStatus[] = "(%s ended with status %s)";  // a spooler that failed
inline constexpr char kSpoolers[] = "lpr, lp";                           // none of them was found

// A batch run that cannot go as asked: status 2, before anything is written.
inline constexpr char kStdoutClosed[] = "Standard output is closed: give an output file.";
inline constexpr char kStdoutClosedForKeys[] = "Standard output is closed: the keys are listed there.";
inline constexpr char kNeverToTerminal[] = "The result never goes to a terminal: name a file or redirect.";
inline constexpr char kNoTerminalForKey[] = "No terminal to ask for the key number: give it with --key-file.";
inline constexpr char kPlayTextFromFile[] =
    "The text to solve comes from a file or a pipe: name INPUT or redirect standard input.";
inline constexpr char kNoTerminalToPlay[] = "No terminal to solve the puzzle on.";

// The command line's errors, after "NAME: "; then the hint, status 2.
inline constexpr char kInvalidOption[] = "invalid option -- '%s'";
inline constexpr char kOptionNotKnown[] = "option '%s' is not known";
inline constexpr char kOptionAmbiguous[] = "option '%s' is ambiguous";
inline constexpr char kShortNeedsValue[] = "option requires an argument -- '%s'";
inline constexpr char kLongNeedsValue[] = "option '%s' requires an argument";
inline constexpr char kTakesNoValue[] = "option '%s' doesn't allow an argument";
inline constexpr char kExtraOperand[] = "extra operand '%s'";
inline constexpr char kInvalidCandidates[] =
    "invalid number of candidates '%s': a whole number from 1 to 100 is needed";
inline constexpr char kUnknownCodingPath[] = "unknown coding path '%s'";
inline constexpr char kNoSuchCodingPath[] = "this processor has no coding path '%s'";
inline constexpr char kInvalidSeed[] = "invalid seed '%s': a whole number is needed";
inline constexpr char kOptionNeeds[] = "option '%s' needs '%s'";
inline constexpr char kEmptyFileName[] = "a file name cannot be empty";
inline constexpr char kInvalidWidth[] = "invalid width '%s': a whole number from 20 to 200 is needed";
inline constexpr char kInvalidGive[] = "invalid number of letters to give '%s': a whole number from 0 is needed";
inline constexpr char kOptionsConflict[] = "options '%s' and '%s' cannot be given together";
inline constexpr char kTryHelp[] = "Try '%s --help'.\n";

// Before text typed at a terminal: the keys that end it, the second its
// end-of-file key ("Ctrl-D").
inline constexpr char kTextEndsAtCtrlZ[] = "Ctrl-Z ends the text.\n";
inline constexpr char kTextEndsAtEither[] = "Ctrl-Z or %s ends the text.\n";

// At the first line typed at a terminal, when the line editor's library
// (its file name) cannot be loaded: the line is read all the same.
inline constexpr char kNoLineEditor[] =
    "Note: the line editor (%s) could not be loaded; lines are edited as the terminal edits them.\n";

// The notes of a run that ended well, and the seed a batch run chose.
inline constexpr char kStoppedAtCtrlZ[] =
    "Note: the text of %s ended at a Ctrl-Z byte; what follows it was not read.\n";
// The last %s: what the coding makes of the text ("encoded", "decoded").
inline constexpr char kOneLeftOut[] = "Note: 1 character was left out (only printable characters can be %s).\n";
inline constexpr char kSomeLeftOut[] = "Note: %s characters were left out (only printable characters can be %s).\n";
// The key search's verdict, on standard error: its margin (a printf format), and no clear key.
inline constexpr char kKeyMargin[] = "The margin is %.2f (a key stands out from %.1f).";
inline constexpr char kNoKeyStandsOut[] = "No key stands out.";
// Before it when the best decoding, however far ahead, reads as no English.
inline constexpr char kNotEnglish[] = "The best decoding does not read as English.";
// After the keys listed of a decoding that more keys give.
inline constexpr char kMoreKeys[] = " and %s more";
// The solver's, on standard error: the cipher letters over the plain letter
// each stands for, its margin (a printf format), and no clear solution.
inline constexpr char kCipherLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr char kSolutionMargin[] = "The margin is %.2f (a solution stands out from %.1f).";
inline constexpr char kNoSolutionStandsOut[] = "No solution stands out.";
// Before it when the best solution, however far ahead, reads as no English.
inline constexpr char kSolutionNotEnglish[] = "The best solution does not read as English.";
// After the key when some letter is doubted: the letters, and how words of the text would read otherwise.
inline constexpr char kNotSureOf[] = "Not sure of %s: %s.";
inline constexpr char kMayRead[] = "%s may read %s";
inline constexpr char kNotSureOfAny[] = "Not sure of any letter.";
inline constexpr char kListAnd[] = " and ";
inline constexpr char kListOr[] = " or ";
// --check's verdict on the puzzle made, on standard error.
inline constexpr char kReadsOneWay[] = "The puzzle reads one way from its text alone.";
inline constexpr char kReadsOneWayGiven[] = "The puzzle reads one way once %s letters are given: --give=%s.";
inline constexpr char kReadsOneWayOneGiven[] = "The puzzle reads one way once 1 letter is given: --give=1.";
inline constexpr char kNoLettersToRead[] = "The puzzle has no letters: nothing in it can be read.";
inline constexpr char kMayReadAnotherWay[] = "The puzzle may read another way: %s as %s.";
inline constexpr char kMayReadAnotherWayBare[] = "The puzzle may read another way.";
// The dialogue's, at a terminal, after the seed's note.
inline constexpr char kVerdictNote[] = "Note: %s\n";
// The last line of a sheet made with --give=auto.
inline constexpr char kSheetGiven[] = "%s given.";
inline constexpr char kSheetGivenMayReadOtherwise[] = "%s given; the puzzle may still read another way.";
inline constexpr char kSeedOfPuzzle[] =
    "Note: this puzzle's seed is %s; tangleword -s %s -a KEYFILE INPUT makes it again "
    "with its answer key.\n";
inline constexpr char kSeedChosen[] = "The seed is %s: --seed=%s makes this puzzle again.\n";
// The solving screen: what it shows while its text is read, its refusals
// (status 1, after the screen is left), and the line it leaves on the
// shell's screen at the end.
inline constexpr char kReadingText[] = "Reading the text to solve...";
inline constexpr char kLeftWhileReading[] = "Left before the text was read; no game is kept.";
inline constexpr char kNoLettersToSolve[] = "The text has no letters to solve.";
// A text a mode holds whole, refused past its limit: what it is too long for, and the limit.
inline constexpr char kTextTooLong[] = "The text is too long %s: %s bytes at most.";
// A line coded as it comes is still held whole (a backspace may take back any byte of it).
inline constexpr char kLineTooLong[] = "A line of the text is too long to code: %s bytes at most.";
inline constexpr char kTooLongToPlay[] = "to solve on the screen";
inline constexpr char kTooLongToSolve[] = "to solve";
inline constexpr char kTooLongForSheet[] = "for a sheet";
inline constexpr char kSolvedIn[] = "Solved in %s with %s.";
inline constexpr char kSolvedUntimed[] = "Solved with %s.";
inline constexpr char kEveryLetterGuessed[] = "Every letter has a guess.";
// After either on a cryptogram from elsewhere with letters the solver doubts.
inline constexpr char kLeftToJudgement[] = "%s left to your judgement.";
// The hint and check keys on a cryptogram from elsewhere whose answer the solver is not sure of.
inline constexpr char kNoSureHint[] = "No sure hint or check: the solver is not sure of this puzzle.";
inline constexpr char kHintStays[] = "A hint's letter stays where it was given.";
// The hint key on a letter the solver doubts, with the plain letters it may be.
inline constexpr char kNotSureOfLetter[] = "Not sure of this letter: it may be %s.";
// Each of the three above, short enough for a status line of 40 columns less its clock.
inline constexpr char kNoSureHintBriefly[] = "No sure hint or check here.";
inline constexpr char kHintStaysBriefly[] = "A hint stays where it was given.";
inline constexpr char kNotSureOfLetterBriefly[] = "Not sure: it may be %s.";
inline constexpr char kAnyKeyLeaves[] = "Press any key to leave.";
inline constexpr char kLeftKept[] = "Left with %s of %s letters; the game is kept.";
inline constexpr char kLeftNotKeptIn[] = "Left with %s of %s letters; the game could not be kept in %s.";
inline constexpr char kLeftNoFolder[] =
    "Left with %s of %s letters; the game could not be kept: neither XDG_STATE_HOME nor HOME names a folder.";
// After a solved game's end line: the record of solved games, and what kept it from being kept.
inline constexpr char kSolvedBest[] = "%s solved, best %s.";
inline constexpr char kSolvedCount[] = "%s solved.";
inline constexpr char kRecordUnread[] =
    "Note: the record of solved games in %s could not be read; it starts again from this game.";
inline constexpr char kRecordNotKeptIn[] = "Note: the record of solved games could not be kept in %s.";
inline constexpr char kRecordNoFolder[] =
    "Note: the record of solved games could not be kept: neither XDG_STATE_HOME nor HOME names a folder.";
inline constexpr char kKeptGameUnread[] = "Note: the kept game in %s could not be read; a new game was started.";
inline constexpr char kSeedPlaysAgain[] = "The seed is %s: tangleword --play --seed=%s %s makes this puzzle again.";
inline constexpr char kSeedPlaysAgainFromInput[] =
    "The seed is %s: tangleword --play --seed=%s with the same text on standard input makes this puzzle again.";

}  // namespace message

// The format with each "%s" in turn replaced by the next value, made safe to
// show (core/render.hpp); a "%s" with no value left is kept as it is.
std::string filled(std::string_view format, std::initializer_list<std::string_view> values);
// The system's reason for a failure, as a line of its own: "(...)"; none for 0.
std::string reason(int error);
