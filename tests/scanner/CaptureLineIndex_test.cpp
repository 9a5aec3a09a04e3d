// The capture's line index against a walk over the lines, through long random runs of what
// the keypad does to its lines: lines added at the end, a line typed and then filled, lines
// taken out at the end or before it, and the lines replaced as a whole.
#include "scanner/CaptureLineIndex.h"

#include <gtest/gtest.h>

#include <random>

namespace {

int firstByWalk(const std::vector<LineaEntrada> &lines, const LineaEntrada &key, int exclude)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (int(i) != exclude && lines[i].CBarras == key.CBarras && lines[i].Articulo == key.Articulo &&
            lines[i].Variacion == key.Variacion)
            return int(i);
    return -1;
}

// Few different texts, so that equal lines are common; "1" and "11" test the joints.
LineaEntrada randomLine(std::mt19937 &random)
{
    static const char *const texts[] = {"", "1", "11", "A", "?"};
    std::uniform_int_distribution<int> pick(0, 4);
    LineaEntrada line;
    line.CBarras = texts[pick(random)];
    line.Articulo = texts[pick(random)];
    line.Variacion = texts[pick(random) % 3];
    return line;
}

}  // namespace

TEST(CaptureLineIndex, FindsWhatAWalkFinds)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> action(0, 9);
        std::vector<LineaEntrada> lines;
        CaptureLineIndex index;
        for (int step = 0; step < 400; ++step) {
            switch (action(random)) {
            case 0:
            case 1:
            case 2:
                lines.push_back(randomLine(random));
                break;
            case 3:
            case 4:
                // The last line typed and filled: its key changes, then it is added again.
                if (!lines.empty()) {
                    lines.back() = randomLine(random);
                    index.Add(lines, int(lines.size()) - 1);
                }
                break;
            case 5:
                if (!lines.empty()) {
                    lines.pop_back();
                    index.Removed(int(lines.size()), lines.size());
                }
                break;
            case 6:
                if (!lines.empty()) {
                    const int at = std::uniform_int_distribution<int>(0, int(lines.size()) - 1)(random);
                    lines.erase(lines.begin() + at);
                    index.Removed(at, lines.size());
                }
                break;
            case 7:
                if (step % 50 == 7) {
                    lines.assign(size_t(step % 13), randomLine(random));
                    index.Invalidate();
                }
                break;
            default:
                break;
            }
            const LineaEntrada key = randomLine(random);
            const int exclude = lines.empty() ? -1 : int(lines.size()) - 1;
            ASSERT_EQ(index.First(lines, key.CBarras, key.Articulo, key.Variacion, exclude),
                      firstByWalk(lines, key, exclude))
                << "step " << step;
        }
    }
}
