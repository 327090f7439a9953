/*
 * Reads a comma-separated move list word by word, to tell whether it presses items or to rewrite
 * it as script lines.
 */
#include "tools/bot/MoveScript.h"

#include <sstream>

#include "board/Round.h"

namespace bot {

namespace {
// The item of a word "In" (1..10); 0 for any other word.
int itemOf(const std::string& word) {
    // One or two digits may follow the "I": "I10" gives 1 * 10 + 0 = 10, while "I0" and "I" give
    // 0.
    if (word.size() < 2 || word.size() > 3 || word[0] != 'I') return 0;
    int id = 0;
    for (size_t i = 1; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return 0;
        id = id * 10 + (word[i] - '0');
    }
    return id >= 1 && id <= board::Round::kGemKinds ? id : 0;
}
}  // namespace

bool usesItems(const std::string& moves) {
    std::istringstream in(moves);
    std::string word;
    while (std::getline(in, word, ',')) {
        if (itemOf(word)) return true;
    }
    return false;
}

std::string scriptOf(const std::string& moves, const std::function<std::string(int)>& buttonOf) {
    std::istringstream in(moves);
    std::string word, script;
    while (std::getline(in, word, ',')) {
        if (word == "T" || word == "L" || word == "R" || word == "D") {
            script += "move " + word + "\n";
        } else if (const int id = itemOf(word)) {
            script += "tap " + buttonOf(id) + "\n";
        } else {
            // One unknown word discards the lines built so far, so no partial script is returned.
            return {};
        }
    }
    return script;
}

}  // namespace bot
