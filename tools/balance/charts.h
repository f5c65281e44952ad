#pragma once
// Small PNG charts for the balance report: drawn into an SDL surface, labelled with SDL_ttf and
// written with SDL_image.
#include <string>
#include <vector>

namespace rov::balance {

struct BoxStats {
    float p10 = 0, p25 = 0, median = 0, p75 = 0, p90 = 0;
    int n = 0;
};
BoxStats Stats(std::vector<float> values);

struct BoxGroup {
    std::string label;            // under the group (e.g. "level 3")
    std::vector<BoxStats> boxes;  // one per series
};

// Groups of box plots (p10..p90 whiskers, p25..p75 box, median line) on a log distance axis.
bool BoxChart(const std::string& path, const std::string& title, const std::vector<std::string>& series,
              const std::vector<BoxGroup>& groups, float yMin, float yMax, const std::string& yLabel);

struct Line {
    std::string label;
    std::vector<std::pair<float, float>> points;
};
// Lines over a linear x and a log y axis, with optional markers (x, label) along the bottom.
bool LineChart(const std::string& path, const std::string& title, const std::vector<Line>& lines,
               const std::vector<std::pair<float, std::string>>& markers, const std::string& xLabel,
               const std::string& yLabel);

}  // namespace rov::balance
