#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "math/formula/FormulaBuilders.h"

// Cross-checks the formula engine against Python's math module on generated
// expressions: the formula text uses the language's precedence with as few
// parentheses as it needs, the Python text is fully parenthesised.
namespace {

struct Expression
{
    std::string formula;
    std::string python;
    int level;  // 1 additive, 2 multiplicative, 3 power, 4 unary, 5 primary
};

class CGenerator
{
public:
    explicit CGenerator(uint32_t seed) : m_random(seed) {}

    Expression Make(int depth)
    {
        if (depth <= 0 || Pick(4) == 0)
            return Leaf();
        switch (Pick(7)) {
        case 0: return Binary(depth, "+", "+", 1);
        case 1: return Binary(depth, "-", "-", 1);
        case 2: return Binary(depth, "*", "*", 2);
        case 3: return Binary(depth, "/", "dv", 2);
        case 4: return Binary(depth, "^", "pw", 3);
        case 5: return Unary(depth);
        default: return Call(depth);
        }
    }

private:
    uint32_t Pick(uint32_t n) { return m_random() % n; }

    Expression Leaf()
    {
        if (Pick(3) == 0)
            return {"x", "x", 5};
        std::string number = std::to_string(Pick(10));
        if (Pick(2) == 0)
            number += "." + std::to_string(Pick(100));
        return {number, number, 5};
    }

    static std::string Wrap(const Expression& e, bool parens) { return parens ? "(" + e.formula + ")" : e.formula; }

    Expression Binary(int depth, const char* op, const char* python, int level)
    {
        Expression a = Make(depth - 1);
        Expression b = Make(depth - 1);
        // Left-associative levels: the right operand needs parentheses at the same level.
        std::string formula = Wrap(a, a.level < level) + " " + op + " " + Wrap(b, b.level <= level);
        std::string py = python[0] == '+' || python[0] == '-' || python[0] == '*'
                             ? "(" + a.python + " " + python + " " + b.python + ")"
                             : std::string(python) + "(" + a.python + ", " + b.python + ")";
        return {formula, py, level};
    }

    Expression Unary(int depth)
    {
        Expression a = Make(depth - 1);
        return {"-" + Wrap(a, a.level < 5), "(-" + a.python + ")", 4};
    }

    Expression Call(int depth)
    {
        static const char* const one[][2] = {
            {"sin", "math.sin"}, {"cos", "math.cos"}, {"exp", "math.exp"}, {"log", "math.log"},
            {"sqrt", "sq"},      {"abs", "abs"},      {"floor", "fl"},     {"ceil", "ce"},
            {"tanh", "math.tanh"}, {"round", "rnd"},
        };
        static const char* const two[][2] = {{"min", "mn"}, {"max", "mx"}};
        Expression a = Make(depth - 1);
        if (Pick(4) == 0) {
            Expression b = Make(depth - 1);
            const auto& f = two[Pick(2)];
            return {std::string(f[0]) + "(" + a.formula + ", " + b.formula + ")",
                    std::string(f[1]) + "(" + a.python + ", " + b.python + ")", 5};
        }
        if (Pick(6) == 0) {
            Expression b = Make(depth - 1);
            Expression c = Make(depth - 1);
            return {"if(" + a.formula + " > " + b.formula + ", " + c.formula + ", " + a.formula + ")",
                    "(" + c.python + " if " + a.python + " > " + b.python + " else " + a.python + ")", 5};
        }
        const auto& f = one[Pick(10)];
        return {std::string(f[0]) + "(" + a.formula + ")", std::string(f[1]) + "(" + a.python + ")", 5};
    }

    std::mt19937 m_random;
};

// Python helpers with the engine's semantics where Python differs (errors
// instead of IEEE results become "skip").
const char* const kScript =
    "import math, sys\n"
    "def dv(a, b): return a / b\n"
    "def pw(a, b): return math.pow(a, b)\n"
    "def sq(v): return math.sqrt(v) if v > 0 else 0.0\n"
    "def fl(v): return float(math.floor(v))\n"
    "def ce(v): return float(math.ceil(v))\n"
    "def mn(a, b): return a if a < b else b\n"
    "def mx(a, b): return a if a > b else b\n"
    "def rnd(v):\n"
    "    r = math.trunc(v + 0.5) if v > 0 else math.trunc(v - 0.5)\n"
    "    return float(r) if -2147483648 <= r <= 2147483647 else -2147483648.0\n"
    "for line in open(sys.argv[1]):\n"
    "    xs, expr = line.rstrip(chr(10)).split(chr(9))\n"
    "    x = float.fromhex(xs)\n"
    "    try:\n"
    "        r = float(eval(expr))\n"
    "        print(r.hex() if math.isfinite(r) else \"skip\")\n"
    "    except Exception:\n"
    "        print(\"skip\")\n";

} // namespace

TEST(FormulaCrossCheckTest, AgreesWithPythonMath)
{
    if (std::system("command -v python3 > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not available";

    CGenerator generator(20240611u);
    std::mt19937 xs(7u);
    struct Item
    {
        std::string formula;
        double x;
    };
    std::vector<Item> items;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("velk_formula_xcheck_" + std::to_string(getpid()) + ".txt");
    {
        std::ofstream out(file);
        for (int i = 0; i < 400; ++i) {
            Expression e = generator.Make(2 + i % 5);
            const double x = (static_cast<double>(xs() % 6001) - 3000.0) / 1000.0;
            char hex[64];
            std::snprintf(hex, sizeof hex, "%a", x);
            out << hex << '\t' << e.python << '\n';
            items.push_back({e.formula, x});
        }
    }

    const std::string command = std::string("python3 -c '") + kScript + "' '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::vector<std::string> results;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        results.push_back(text);
    }
    const int status = pclose(pipe);
    std::filesystem::remove(file);
    ASSERT_EQ(0, status);
    ASSERT_EQ(items.size(), results.size());

    int compared = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        std::unique_ptr<Velk::Math::IFunction> f(BuildFunctionFormula(items[i].formula.c_str(), "x"));
        ASSERT_NE(nullptr, f) << items[i].formula;
        if (results[i] == "skip")
            continue;
        const double expected = std::strtod(results[i].c_str(), nullptr);
        const double actual = f->Evaluate(items[i].x);
        const double tolerance = 1e-12 * std::max(std::fabs(expected), std::fabs(actual));
        EXPECT_LE(std::fabs(expected - actual), std::max(tolerance, 1e-300))
            << items[i].formula << " at x = " << items[i].x;
        ++compared;
    }
    RecordProperty("compared", compared);
    EXPECT_GE(compared, 300);
}
