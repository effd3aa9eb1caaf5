#pragma once
// What the balance runs add up to: how long the bot lasts, what it picks up and what ends its
// runs, written as Markdown tables that can go into the README as they are.
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace balance {

// One run as the balance tool saw it.
struct RunResult {
    unsigned long long seed = 0;
    double seconds = 0;  // game time from the world's start to the end of the run, or the limit
    int coins = 0;
    std::string cause;       // what ended it: a template name, "caged", "boss beaten" or "alive"
    std::string overBuffer;  // the pool items that outgrew their buffers, empty when none did
};

// The p-th percentile (0 to 100) of `values`, between the two nearest ranks where it falls
// between them; 0 for no values.
double percentile(std::vector<double> values, double p);
double mean(const std::vector<double>& values);

struct Summary {
    double p10 = 0, p25 = 0, median = 0, p75 = 0, p90 = 0;  // survival, seconds
    double coinsMedian = 0, coinsMean = 0;
    std::map<std::string, int> causes;  // runs per cause
};

Summary summarise(const std::vector<RunResult>& runs);

// The tables for `runs` of scene `scene`, each run at most `limit` seconds.
void writeTables(std::ostream& out, const std::vector<RunResult>& runs, int scene, double limit);

}  // namespace balance
