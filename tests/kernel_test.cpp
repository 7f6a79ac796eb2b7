// SPDX-License-Identifier: MIT
// Every way of computing escape counts against the picture's definition (EscapeCountAt): a
// sample of the plane's grid, random points, and points built to sit where rounding decides.
// The sweep over every grid point is in kernel_sweep_test.cpp.
#include "fractal/exact_kernel.h"
#include "fractal/fast_path.h"
#include "fractal/row_kernel.h"
#include "kernel_reference.h"

#if BURNING_SHIP_AVX2_KERNEL
#include "fractal/avx2_kernel.h"
#endif
#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>

namespace {

struct Path {
    std::string name;
    fractal::RowPath path;
};

void PrintTo(const Path& path, std::ostream* out)
{
    *out << path.name;
}

// Every path of this build, each forced; those the CPU lacks skip.
std::vector<Path> Paths()
{
    std::vector<Path> paths{
        {"RowKernel", fractal::RowPath::Fastest},
        {"Portable", fractal::RowPath::Portable},
        {"SoftExtended", fractal::RowPath::SoftExtended},
    };
#if BURNING_SHIP_AVX2_KERNEL
    paths.push_back({"Avx2", fractal::RowPath::Avx2});
#endif
#if BURNING_SHIP_HARDWARE_EXTENDED
    paths.push_back({"X87FourInFlight", fractal::RowPath::X87});
#endif
    return paths;
}

RowCounts Forced(fractal::RowPath path)
{
    return [path](std::span<const double> cx, double cy, std::span<std::uint8_t> counts) {
        static_cast<void>(fractal::RowEscapeCountsBy(path, cx, cy, counts));
    };
}

struct PlanePoint {
    double cx;
    double cy;
};

// The grid points of [-2000, 2000]² where the plain double orbit's count differs from the
// definition's: |c|² lies within rounding of 16.
const std::pair<int, int> kPlainDoubleFaults[] = {{-184, -708}, {264, -708}, {-728, -164},
                                                  {808, -164},  {-728, 284}, {808, 284},
                                                  {-184, 828},  {264, 828}};

// Squared magnitudes of exactly 16, or within the 80-bit sum's rounding of it.
const PlanePoint kMagnitudeSixteen[] = {
    {4.0, 0.0},
    {0.0, 4.0},
    {-4.0, 0.0},
    {0.0, -4.0},
    {4.0 - 0x1p-51, 0x1p-24},                   // 16 + 2^-102, summed to 16
    {4.0 - 0x1p-51, 0x1p-24 * (1.0 - 0x1p-52)}, // just under 16, summed to 16
    {0x1p-24 * (1.0 - 0x1p-52), 4.0 - 0x1p-51},
    {std::nextafter(4.0, 0.0), 0.0},
    {-1.12, -3.84}, // 1.12² + 3.84² = 16 in the reals
};

// Doubles around the c whose z2 is 4, so that the test at z2 meets 16 exactly.
std::vector<double> AroundSecondPointFour()
{
    std::vector<double> cx{(std::sqrt(17.0) - 1.0) / 2.0};
    for (int i = 0; i < 256; ++i) {
        cx.push_back(std::nextafter(cx.back(), 2.0));
    }
    for (int i = 0; i < 256; ++i) {
        cx.insert(cx.begin(), std::nextafter(cx.front(), 1.0));
    }
    return cx;
}

// c with short significands, cx = 1 + j 2^-26 (j odd) and cy = 1/2 + i 2^-27, so that the step from
// z1 = c has exact values of at most 64 bits, the imaginary part often on a double midpoint; with
// 2^-51 more in cx it lies a hair beside the next midpoint instead. Tiny cy put the real part
// beside one.
std::vector<double> MidpointFamily()
{
    std::vector<double> cx;
    for (int j = 1; j < 37'000'000; j += 2 * 9973) {
        cx.push_back(1.0 + j * 0x1p-26);
        cx.push_back(1.0 + j * 0x1p-26 + 0x1p-51);
    }
    return cx;
}
const double kMidpointRows[] = {0.5 + 0x1p-27, 0.5 + 3 * 0x1p-27, 0.5 + 5 * 0x1p-27, 0.0,
                                0x1p-30,       -0x1p-30,          0x1p-40,           -0x1p-40};

// Neighbouring doubles along a line of constant cy where the definition's count changes: there
// an orbit passes closest to the escape bound.
std::vector<std::pair<double, double>> CountEdges(double cy, double from, double to)
{
    const fractal::ExtendedPrecision precision;
    constexpr int kPieces = 200;
    std::vector<std::pair<double, double>> edges;
    for (int i = 0; i < kPieces; ++i) {
        double low = from + (to - from) * i / kPieces;
        double high = from + (to - from) * (i + 1) / kPieces;
        const int lowCount = fractal::EscapeCountAt(low, cy);
        if (lowCount == fractal::EscapeCountAt(high, cy)) {
            continue;
        }
        while (std::nextafter(low, high) < high) {
            const double middle = low + (high - low) / 2;
            (fractal::EscapeCountAt(middle, cy) == lowCount ? low : high) = middle;
        }
        edges.emplace_back(low, high);
    }
    return edges;
}

class KernelTest : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override
    {
        if (!fractal::PathRuns(GetParam().path)) {
            GTEST_SKIP() << "not on this CPU";
        }
    }

    [[nodiscard]] ::testing::AssertionResult Matches(std::span<const double> cx, double cy) const
    {
        return MatchesDefinition(Forced(GetParam().path), cx, cy);
    }
    [[nodiscard]] ::testing::AssertionResult Matches(PlanePoint c) const
    {
        return Matches(std::span(&c.cx, 1), c.cy);
    }
};

TEST_P(KernelTest, SampleOfThePlaneGrid)
{
    const std::vector<double> wide = PlaneXs(-2000, 2000);
    for (int y = -2000; y <= 2000; y += 37) {
        ASSERT_TRUE(Matches(wide, GuardedPlaneY(y))) << "row " << y;
    }
    const std::vector<double> stored = PlaneXs(-432, 432);
    for (int y = -343; y <= 343; y += 9) {
        ASSERT_TRUE(Matches(stored, GuardedPlaneY(y))) << "row " << y;
    }
}

// Rows of every length up to two blocks of lanes and beyond, cut from a row of mixed counts.
TEST_P(KernelTest, RowsOfEveryLength)
{
    const std::vector<double> row = PlaneXs(-120, 80);
    for (std::size_t length = 0; length <= 40; ++length) {
        EXPECT_TRUE(Matches(std::span(row).first(length), GuardedPlaneY(-40))) << length;
    }
}

TEST_P(KernelTest, RandomPoints)
{
    std::mt19937_64 random(20261222);
    const std::pair<double, double> regions[] = {{-4.5, 4.5}, {-2.2, 1.2}};
    for (const auto& [low, high] : regions) {
        std::uniform_real_distribution<double> coordinate(low, high);
        for (int row = 0; row < 64; ++row) {
            std::vector<double> cx(256);
            std::generate(cx.begin(), cx.end(), [&] { return coordinate(random); });
            ASSERT_TRUE(Matches(cx, coordinate(random)));
        }
    }
}

TEST_P(KernelTest, GridPointsWherePlainDoubleGoesWrong)
{
    for (const auto& [x, y] : kPlainDoubleFaults) {
        const fractal::ExtendedPrecision precision;
        EXPECT_TRUE(Matches({fractal::PlaneX(x), fractal::PlaneY(y)})) << x << ", " << y;
    }
}

TEST_P(KernelTest, SquaredMagnitudeOfSixteen)
{
    for (const PlanePoint& c : kMagnitudeSixteen) {
        EXPECT_TRUE(Matches(c));
    }
    EXPECT_TRUE(Matches(AroundSecondPointFour(), 0.0));
}

TEST_P(KernelTest, StepsOnAndNextToDoubleMidpoints)
{
    const std::vector<double> family = MidpointFamily();
    for (const double cy : kMidpointRows) {
        EXPECT_TRUE(Matches(family, cy)) << "cy = " << cy;
    }
}

TEST_P(KernelTest, BothSidesOfEveryCountEdge)
{
    const PlanePoint lines[] = {{0.2, 0.0}, {-2.4, -0.3}, {-2.0, -1.0}, {-1.9, 0.4}};
    for (const PlanePoint& line : lines) {
        const auto edges = CountEdges(line.cy, line.cx, line.cx + 3.0);
        ASSERT_GT(edges.size(), 10U);
        for (const auto& [low, high] : edges) {
            const double pair[] = {low, high};
            EXPECT_TRUE(Matches(pair, line.cy));
        }
    }
}

// Points that no grid holds but a caller may pass: NaN of either sign, infinities, and values
// whose squares or sums overflow, beside ordinary points in the same lanes.
TEST_P(KernelTest, NonFiniteAndHugeCoordinates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double huge = std::numeric_limits<double>::max();
    const std::vector<double> cx{nan,    -nan, 0.1,  inf,    -inf,  huge, -huge, 1e300, -0.5,
                                 1e-310, 0.3,  -nan, -1e160, 1e160, -1.2, nan,   0.0};
    const double rows[] = {0.2, -0.7, nan, -nan, inf, -inf, huge, 1e160, 0.0};
    for (const double cy : rows) {
        EXPECT_TRUE(Matches(cx, cy)) << "cy = " << cy;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, KernelTest, ::testing::ValuesIn(Paths()),
                         [](const auto& param) { return param.param.name; });

#if BURNING_SHIP_HARDWARE_EXTENDED

// The plain double orbit, no 80-bit arithmetic anywhere: what a naive fast path would compute.
int PlainDoubleCount(double cx, double cy)
{
    double zx = 0.0;
    double zy = 0.0;
    int k = 0;
    while (zx * zx + zy * zy < 16.0 && k < fractal::kStepCap) {
        const double nextX = zx * zx - zy * zy + cx;
        zy = 2.0 * std::fabs(zy * zx) + cy;
        zx = nextX;
        ++k;
    }
    return k;
}

// The second point of the real-axis orbit, z2 = c² + c, as the definition rounds it.
double SecondPoint(double cx)
{
    const fractal::ExtendedPrecision precision;
    return static_cast<double>(static_cast<long double>(cx) * cx + cx);
}

// The first step from z1 = c as the definition takes it.
PlanePoint DefinitionStep(double cx, double cy)
{
    const fractal::ExtendedPrecision precision;
    using Extended = long double;
    return {
        static_cast<double>(static_cast<Extended>(cx) * cx - static_cast<Extended>(cy) * cy + cx),
        static_cast<double>(2.0L * std::fabs(static_cast<Extended>(cy) * cx) + cy)};
}

// The cases above really are the hard ones: a plain double orbit gets them wrong.
TEST(KernelFixtures, ShowTheFaultsOfPlainDouble)
{
    const fractal::ExtendedPrecision precision;
    for (const auto& [x, y] : kPlainDoubleFaults) {
        EXPECT_NE(PlainDoubleCount(fractal::PlaneX(x), fractal::PlaneY(y)),
                  fractal::EscapeCount(x, y))
            << x << ", " << y;
    }
    const std::vector<double> around = AroundSecondPointFour();
    EXPECT_TRUE(std::any_of(around.begin(), around.end(),
                            [](double cx) { return SecondPoint(cx) == 4.0; }));
    // On or next to a midpoint, the 80-bit step's two roundings part from plain double's one, and
    // from the exact value's correct rounding.
    const std::vector<double> family = MidpointFamily();
    bool apartFromPlain = false;
    bool apartFromExact = false;
    for (const double cy : kMidpointRows) {
        for (const double cx : family) {
            const PlanePoint step = DefinitionStep(cx, cy);
            apartFromPlain |=
                step.cx != cx * cx - cy * cy + cx || step.cy != 2.0 * std::fabs(cy * cx) + cy;
            apartFromExact |= step.cy != std::fma(2.0 * cx, cy, cy);
        }
    }
    EXPECT_TRUE(apartFromPlain);
    EXPECT_TRUE(apartFromExact);
}
#endif

// A fast path alone, its handed-over points left as they are.
struct FastPath {
    std::string name;
    fractal::RowPath path;
    std::size_t (*counts)(const double*, std::size_t, double, std::uint8_t*);
};

void PrintTo(const FastPath& path, std::ostream* out)
{
    *out << path.name;
}

std::vector<FastPath> FastPaths()
{
    std::vector<FastPath> paths;
#if BURNING_SHIP_AVX2_KERNEL
    paths.push_back({"Avx2", fractal::RowPath::Avx2, fractal::Avx2EscapeCounts});
#endif
    if (fractal::kPortableFastPath) {
        paths.push_back({"Portable", fractal::RowPath::Portable, fractal::PortableEscapeCounts});
    }
    return paths;
}

// The state a library may leave behind: round toward zero, flush to zero, subnormals read as
// zero (as far as the CPU has each).
#if defined(__i386__) || defined(__x86_64__)
using FloatingState = unsigned;
constexpr FloatingState kForeignState = 0x1F80U | 0x6000U | 0x8000U | 0x0040U;
FloatingState ReadFloatingState()
{
    return _mm_getcsr();
}
void WriteFloatingState(FloatingState state)
{
    _mm_setcsr(state);
}
#elif defined(__aarch64__)
using FloatingState = std::uint64_t;
constexpr FloatingState kForeignState = (3U << 22U) | (1U << 24U);
FloatingState ReadFloatingState()
{
    FloatingState state = 0;
    asm volatile("mrs %0, fpcr" : "=r"(state));
    return state;
}
void WriteFloatingState(FloatingState state)
{
    asm volatile("msr fpcr, %0" : : "r"(state));
}
#endif

class FastPathTest : public ::testing::TestWithParam<FastPath> {
protected:
    void SetUp() override
    {
        if (!fractal::PathRuns(GetParam().path)) {
            GTEST_SKIP() << "not on this CPU";
        }
    }

    static Counts FastCounts(std::span<const double> cx, double cy)
    {
        Counts counts(cx.size());
        const std::size_t handed = GetParam().counts(cx.data(), cx.size(), cy, counts.data());
        EXPECT_EQ(handed, static_cast<std::size_t>(
                              std::count(counts.begin(), counts.end(), fractal::kHandedOver)));
        return counts;
    }
};

// Whatever the fast path does not hand over is the definition's count.
TEST_P(FastPathTest, ProvedCountsAreTheDefinitions)
{
    const std::vector<double> row = PlaneXs(-2000, 2000);
    for (int y = -2000; y <= 2000; y += 37) {
        const double cy = GuardedPlaneY(y);
        const Counts fast = FastCounts(row, cy);
        const Counts expected = ReferenceCounts(row, cy);
        for (std::size_t i = 0; i < row.size(); ++i) {
            ASSERT_TRUE(fast[i] == fractal::kHandedOver || fast[i] == expected[i])
                << row[i] << ", " << cy;
        }
    }
}

// A test value within rounding of 16 cannot be proved either way from the double orbit.
TEST_P(FastPathTest, HandsOverTestsItCannotDecide)
{
    for (const PlanePoint& c : kMagnitudeSixteen) {
        EXPECT_EQ(FastCounts(std::span(&c.cx, 1), c.cy)[0], fractal::kHandedOver)
            << c.cx << ", " << c.cy;
    }
    for (const auto& [x, y] : kPlainDoubleFaults) {
        const fractal::ExtendedPrecision precision;
        const double cx = fractal::PlaneX(x);
        EXPECT_EQ(FastCounts(std::span(&cx, 1), fractal::PlaneY(y))[0], fractal::kHandedOver)
            << x << ", " << y;
    }
}

#if defined(__i386__) || defined(__x86_64__) || defined(__aarch64__)
TEST_P(FastPathTest, IgnoresAndGivesBackTheFloatingStateItFinds)
{
    const std::vector<double> row = PlaneXs(-432, 432);
    const double cy = GuardedPlaneY(-10);
    const Counts expected = FastCounts(row, cy);
    const FloatingState saved = ReadFloatingState();
    WriteFloatingState(kForeignState);
    Counts counts(row.size());
    static_cast<void>(GetParam().counts(row.data(), row.size(), cy, counts.data()));
    const FloatingState after = ReadFloatingState();
    WriteFloatingState(saved);
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(after, kForeignState);
}
#endif

INSTANTIATE_TEST_SUITE_P(FastPaths, FastPathTest, ::testing::ValuesIn(FastPaths()),
                         [](const auto& param) { return param.param.name; });

} // namespace
