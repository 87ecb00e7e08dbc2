#include "audio/dsp/filters/CPeakMeter.h"

#include "audio/dsp/info/CFilterProductInfo.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamValueToText.h"

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Velk::Audio::DSP::Filters {
namespace {

using namespace Velk::DataModel::Objects;

const double kLn10 = 2.302585092994046;

const CParamInfos& MeterParamInfos()
{
    static const CParamInfos infos = [] {
        CParamInfos list;
        auto& s = list.GetStorage();
        s.SetSize(CPeakMeter::kParamsCount, false);
        auto ms = [](const char* format) { return new CParamValueToText(format, false, "{value}"); };
        s.data[0] = CParamInfo(kParamTypeContinuous, 0, 1000, 0, "Attack", "ms", "", ms("%.0f"));
        s.data[1] = CParamInfo(kParamTypeContinuous, 0, 500, 0, "Hold", "ms", "", ms("%.0f"));
        s.data[2] = CParamInfo(kParamTypeContinuous, 0, 3000, 400, "Release", "ms", "", ms("%.0f"));
        s.data[3] = CParamInfo(kParamTypeContinuous, 0, 3000, 1500, "Meter Hold", "ms", "", ms("%.0f"));
        s.data[4] = CParamInfo(kParamTypeContinuous, 0, 60, 15, "Hold Reset Speed", "dB/s", "", ms("%.0f"));
        s.data[5] = CParamInfo(kParamTypeTwoState, 0, 1, 0, "Clip Reset", nullptr,
                               "Resets the Clip Memory when value changes");
        s.data[6] = CParamInfo(kParamTypeTwoState, 0, 1, 0, "Max Peak Reset", nullptr,
                               "Resets the Max Value Memory when value changes");
        return list;
    }();
    return infos;
}

// Samples a meter's own group holds per channel, and a group of meters.
constexpr int kOwnSamples = 256;
constexpr int kGroupSamples = 512;

// Levels below 2^-1021 (exponent field 0 or 1) are dropped to 0.
constexpr double kTinyLevel = 0x1p-1021;

inline bool IsTiny(double v) { return std::fabs(v) < kTinyLevel; }

// One channel's followers over a block, in locals: two short chains of dependent
// operations per sample.
struct CFollowers
{
    double pl, pmax, hl;
    int32_t pk, hk;
    bool clipped;
};

struct CBallistics
{
    double pa, pr, ha, hr;
    int32_t ph, hh;
};

// One sample of a follower: attack towards a higher input, else hold, else release.
inline void Step(double& level, int32_t& counter, double x, double attack, double release, int32_t hold)
{
    if (x > level) {
        counter = 0;
        level = (level - x) * attack + x;
    } else if (counter < hold) {
        ++counter;
    } else {
        level = (level - x) * release + x;
    }
}

// kFlush drops tiny levels as they arise; without it the loop carries no test of the
// levels' exponents, which gives the same bits whenever no level can be tiny in the
// block (see CanSkipFlush).
template <bool kFlush>
void Follow(CFollowers& f, const CBallistics& b, const float* samples, std::ptrdiff_t inc, int n)
{
    double pl = f.pl, pmax = f.pmax, hl = f.hl;
    int32_t pk = f.pk, hk = f.hk;
    bool clipped = f.clipped;
    for (int i = 0; i < n; ++i) {
        const double x = std::fabs(double(samples[i * inc]));
        Step(pl, pk, x, b.pa, b.pr, b.ph);
        clipped |= x > 1.0;
        if constexpr (kFlush)
            pl = IsTiny(pl) ? 0.0 : pl;
        pmax = pl > pmax ? pl : pmax;
        Step(hl, hk, pl, b.ha, b.hr, b.hh); // the hold follower on the peak level
        if constexpr (kFlush)
            hl = IsTiny(hl) ? 0.0 : hl;
    }
    f = CFollowers {pl, pmax, hl, pk, hk, clipped};
}

// One channel's samples for a block.
struct CInput
{
    const float* samples = nullptr;
    std::ptrdiff_t increment = 0;
};

// Follow<false> for two channels at once: their chains of dependent operations
// overlap.
void FollowPair(CFollowers& f0, CFollowers& f1, const CBallistics& b, const CInput& in0, const CInput& in1, int n)
{
    double pl0 = f0.pl, pmax0 = f0.pmax, hl0 = f0.hl;
    double pl1 = f1.pl, pmax1 = f1.pmax, hl1 = f1.hl;
    int32_t pk0 = f0.pk, hk0 = f0.hk, pk1 = f1.pk, hk1 = f1.hk;
    bool clipped0 = f0.clipped, clipped1 = f1.clipped;
    const float* s0 = in0.samples;
    const float* s1 = in1.samples;
    const std::ptrdiff_t inc0 = in0.increment, inc1 = in1.increment;
    for (int i = 0; i < n; ++i) {
        const double x0 = std::fabs(double(s0[i * inc0]));
        const double x1 = std::fabs(double(s1[i * inc1]));
        Step(pl0, pk0, x0, b.pa, b.pr, b.ph);
        Step(pl1, pk1, x1, b.pa, b.pr, b.ph);
        clipped0 |= x0 > 1.0;
        clipped1 |= x1 > 1.0;
        pmax0 = pl0 > pmax0 ? pl0 : pmax0;
        pmax1 = pl1 > pmax1 ? pl1 : pmax1;
        Step(hl0, hk0, pl0, b.ha, b.hr, b.hh);
        Step(hl1, hk1, pl1, b.ha, b.hr, b.hh);
    }
    f0 = CFollowers {pl0, pmax0, hl0, pk0, hk0, clipped0};
    f1 = CFollowers {pl1, pmax1, hl1, pk1, hk1, clipped1};
}

// The lowest level other than 0 that the peak follower can reach in a block, before
// its decay: an attack lands on 0 or on at least 2^-202 (the input, a float other
// than 0, is at least 2^-149, and an attack result under half of it is an exact
// difference of two doubles of at least 2^-150); a release lands on at least its
// input, so it only goes below 2^-149 by multiplying the level by the release
// coefficient over zero input samples.
inline double LowestStart(double level)
{
    constexpr double kAttackFloor = 0x1p-202;
    return level == 0.0 ? kAttackFloor : std::min(level, kAttackFloor); // NaN stays NaN
}

// Whether the coefficients make each step a blend of the level and its input, with
// the hold follower attacking exactly (the part of CanSkipFlush that holds for a block).
inline bool UnitBallistics(const CBallistics& b)
{
    auto unit = [](double c) { return c >= 0.0 && c <= 1.0; };
    return unit(b.pa) && unit(b.pr) && b.ha == 0.0 && unit(b.hr);
}

// Whether no level of a channel can pass through the tiny range in a block whose
// releases shrink the peak and hold levels at most by the given factors. The hold
// follower attacks to the peak level exactly (its coefficient is 0) and releases to
// no less than it, so it only goes lower by decaying over a peak level of 0. The
// margin covers the rounding of up to n multiplications. Holds only for ballistics
// that pass UnitBallistics (tested once per block).
inline bool CanSkipFlush(const CFollowers& f, double peakDecay, double holdDecay)
{
    const double peak = LowestStart(f.pl) * peakDecay;
    const double hold = std::min(LowestStart(f.hl), peak) * holdDecay;
    return hold >= 0x1p-1000;
}

// The most a release coefficient shrinks a level over n samples (a coefficient of 0
// releases to the input at once, to 0 or to at least 2^-149).
inline double Decay(double coefficient, int n) { return coefficient == 0.0 ? 1.0 : std::pow(coefficient, n); }

inline double ToDb(double level, double floorDb, double ceilingDb)
{
    double v = level <= 0.0 ? floorDb : std::max(20.0 * std::log10(level), floorDb);
    v = std::min(v, ceilingDb);
    return std::max(v, floorDb);
}


// The followers of channels of any meters side by side, as lanes over n samples:
// each lane does exactly what Follow<false> does for its channel, with its own
// coefficients. Hold counters and clip flags are doubles (exact). The scalar forms
// read each lane's samples from a row of its own, rows `stride` samples apart; the
// vector forms read them interleaved, one row of `stride` lanes per sample.
struct CLanes
{
    double *pl, *pmax, *hl, *pk, *hk;
    const double *pa, *pr, *ph, *ha, *hr, *hh;
    double* over; // 1 once a sample of the lane's block had |x| > 1 (the clip memory)
};

// One lane at a time.
void FollowLane(const CLanes& l, int k, const float* xs, int stride, int n)
{
    double pl = l.pl[k], pmax = l.pmax[k], hl = l.hl[k];
    int32_t pk = int32_t(l.pk[k]), hk = int32_t(l.hk[k]);
    const int32_t ph = int32_t(l.ph[k]), hh = int32_t(l.hh[k]);
    bool over = l.over[k] != 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = std::fabs(double(xs[std::ptrdiff_t(k) * stride + i]));
        Step(pl, pk, x, l.pa[k], l.pr[k], ph);
        over |= x > 1.0;
        pmax = pl > pmax ? pl : pmax;
        Step(hl, hk, pl, l.ha[k], l.hr[k], hh);
    }
    l.over[k] = over ? 1.0 : 0.0;
    l.pl[k] = pl;
    l.pmax[k] = pmax;
    l.hl[k] = hl;
    l.pk[k] = double(pk);
    l.hk[k] = double(hk);
}

// Two lanes at once, their chains overlapping: with the steps' branches predicted this
// is as fast as one lane, and faster than the lanes' selects when there are only two.
void FollowLanePair(const CLanes& l, int k, const float* xs, int stride, int n)
{
    const int j = k + 1;
    double pl0 = l.pl[k], pmax0 = l.pmax[k], hl0 = l.hl[k];
    double pl1 = l.pl[j], pmax1 = l.pmax[j], hl1 = l.hl[j];
    int32_t pk0 = int32_t(l.pk[k]), hk0 = int32_t(l.hk[k]), pk1 = int32_t(l.pk[j]), hk1 = int32_t(l.hk[j]);
    const int32_t ph0 = int32_t(l.ph[k]), hh0 = int32_t(l.hh[k]), ph1 = int32_t(l.ph[j]), hh1 = int32_t(l.hh[j]);
    bool over0 = l.over[k] != 0.0, over1 = l.over[j] != 0.0;
    for (int i = 0; i < n; ++i) {
        const double x0 = std::fabs(double(xs[std::ptrdiff_t(k) * stride + i]));
        const double x1 = std::fabs(double(xs[std::ptrdiff_t(j) * stride + i]));
        Step(pl0, pk0, x0, l.pa[k], l.pr[k], ph0);
        Step(pl1, pk1, x1, l.pa[j], l.pr[j], ph1);
        over0 |= x0 > 1.0;
        over1 |= x1 > 1.0;
        pmax0 = pl0 > pmax0 ? pl0 : pmax0;
        pmax1 = pl1 > pmax1 ? pl1 : pmax1;
        Step(hl0, hk0, pl0, l.ha[k], l.hr[k], hh0);
        Step(hl1, hk1, pl1, l.ha[j], l.hr[j], hh1);
    }
    l.over[k] = over0 ? 1.0 : 0.0;
    l.over[j] = over1 ? 1.0 : 0.0;
    l.pl[k] = pl0;
    l.pmax[k] = pmax0;
    l.hl[k] = hl0;
    l.pk[k] = double(pk0);
    l.hk[k] = double(hk0);
    l.pl[j] = pl1;
    l.pmax[j] = pmax1;
    l.hl[j] = hl1;
    l.pk[j] = double(pk1);
    l.hk[j] = double(hk1);
}

#if defined(__x86_64__) || defined(__i386__)
#define VELK_METER_LANES_AVX2 1

// Eight samples of eight rows `stride` samples apart, as eight vectors of one sample
// of each row: out[s][j] = in[j * stride + s].
__attribute__((target("avx"), always_inline)) inline void Transpose8(const float* in, int stride, __m256* out)
{
    __m256 r[8], t[8], u[8];
    for (int j = 0; j < 8; ++j)
        r[j] = _mm256_loadu_ps(in + std::ptrdiff_t(j) * stride);
    for (int j = 0; j < 8; j += 2) {
        t[j] = _mm256_unpacklo_ps(r[j], r[j + 1]);
        t[j + 1] = _mm256_unpackhi_ps(r[j], r[j + 1]);
    }
    for (int j = 0; j < 8; j += 4) {
        u[j] = _mm256_shuffle_ps(t[j], t[j + 2], _MM_SHUFFLE(1, 0, 1, 0));
        u[j + 1] = _mm256_shuffle_ps(t[j], t[j + 2], _MM_SHUFFLE(3, 2, 3, 2));
        u[j + 2] = _mm256_shuffle_ps(t[j + 1], t[j + 3], _MM_SHUFFLE(1, 0, 1, 0));
        u[j + 3] = _mm256_shuffle_ps(t[j + 1], t[j + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (int j = 0; j < 4; ++j) {
        out[j] = _mm256_permute2f128_ps(u[j], u[j + 4], 0x20);
        out[j + 4] = _mm256_permute2f128_ps(u[j], u[j + 4], 0x31);
    }
}

// The rows of `lanes` lanes (a multiple of 8), `stride` samples apart, as one row of
// lanes per sample: out[i * lanes + k] = rows[k * stride + i], in squares of eight
// samples of eight lanes (n rounded up to 8 must fit in a row).
__attribute__((target("avx"))) void Interleave(const float* rows, int stride, int lanes, int n, float* out)
{
    for (int base = 0; base < lanes; base += 8)
        for (int i = 0; i < n; i += 8) {
            __m256 square[8];
            Transpose8(rows + std::ptrdiff_t(base) * stride + i, stride, square);
            float* o = out + std::ptrdiff_t(i) * lanes + base;
            for (int j = 0; j < 8; ++j)
                _mm256_storeu_ps(o + std::ptrdiff_t(j) * lanes, square[j]);
        }
}

// kV registers of four lanes each, their chains interleaved. Every candidate of a
// step (attack, release) is worked out with the same operations as Step and one
// kept; without FMA in the target nothing is fused.
template <int kV>
__attribute__((target("avx2"))) void FollowLanesAvx2(const CLanes& l, int base, const float* xs, int stride, int n)
{
    __m256d pl[kV], pmax[kV], hl[kV], pk[kV], hk[kV];
    for (int v = 0; v < kV; ++v) {
        const int k = base + 4 * v;
        pl[v] = _mm256_loadu_pd(l.pl + k);
        pmax[v] = _mm256_loadu_pd(l.pmax + k);
        hl[v] = _mm256_loadu_pd(l.hl + k);
        pk[v] = _mm256_loadu_pd(l.pk + k);
        hk[v] = _mm256_loadu_pd(l.hk + k);
    }
    const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m256d over[kV];
    for (int v = 0; v < kV; ++v)
        over[v] = zero;
    for (int i = 0; i < n; ++i) {
        const float* row = xs + std::ptrdiff_t(i) * stride + base;
        for (int v = 0; v < kV; ++v) {
            const int k = base + 4 * v;
            const __m256d x = _mm256_and_pd(_mm256_cvtps_pd(_mm_loadu_ps(row + 4 * v)), magnitude);
            const __m256d att = _mm256_cmp_pd(x, pl[v], _CMP_GT_OQ);
            over[v] = _mm256_or_pd(over[v], _mm256_cmp_pd(x, one, _CMP_GT_OQ));
            const __m256d held = _mm256_andnot_pd(att, _mm256_cmp_pd(pk[v], _mm256_loadu_pd(l.ph + k), _CMP_LT_OQ));
            const __m256d d = _mm256_sub_pd(pl[v], x);
            const __m256d up = _mm256_add_pd(_mm256_mul_pd(d, _mm256_loadu_pd(l.pa + k)), x);
            const __m256d down = _mm256_add_pd(_mm256_mul_pd(d, _mm256_loadu_pd(l.pr + k)), x);
            pl[v] = _mm256_blendv_pd(_mm256_blendv_pd(down, up, att), pl[v], held);
            pk[v] = _mm256_blendv_pd(_mm256_blendv_pd(pk[v], _mm256_add_pd(pk[v], one), held), zero, att);
            pmax[v] = _mm256_max_pd(pl[v], pmax[v]); // pl > pmax ? pl : pmax, NaN and zeros too

            const __m256d p = pl[v];
            const __m256d hatt = _mm256_cmp_pd(p, hl[v], _CMP_GT_OQ);
            const __m256d hheld =
                _mm256_andnot_pd(hatt, _mm256_cmp_pd(hk[v], _mm256_loadu_pd(l.hh + k), _CMP_LT_OQ));
            const __m256d hd = _mm256_sub_pd(hl[v], p);
            const __m256d hup = _mm256_add_pd(_mm256_mul_pd(hd, _mm256_loadu_pd(l.ha + k)), p);
            const __m256d hdown = _mm256_add_pd(_mm256_mul_pd(hd, _mm256_loadu_pd(l.hr + k)), p);
            hl[v] = _mm256_blendv_pd(_mm256_blendv_pd(hdown, hup, hatt), hl[v], hheld);
            hk[v] = _mm256_blendv_pd(_mm256_blendv_pd(hk[v], _mm256_add_pd(hk[v], one), hheld), zero, hatt);
        }
    }
    for (int v = 0; v < kV; ++v) {
        const int k = base + 4 * v;
        _mm256_storeu_pd(l.pl + k, pl[v]);
        _mm256_storeu_pd(l.pmax + k, pmax[v]);
        _mm256_storeu_pd(l.hl + k, hl[v]);
        _mm256_storeu_pd(l.pk + k, pk[v]);
        _mm256_storeu_pd(l.hk + k, hk[v]);
        _mm256_storeu_pd(l.over + k, _mm256_or_pd(_mm256_loadu_pd(l.over + k), _mm256_and_pd(over[v], one)));
    }
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// b where the mask is set, else a. Both are made first: left to itself the compiler
// turns the select into a masked multiply that waits for the other product.
__attribute__((target("avx512f"), always_inline)) inline __m512d Pick(__mmask8 mask, __m512d a, __m512d b)
{
    asm("" : "+v"(a), "+v"(b));
    return _mm512_mask_blend_pd(mask, a, b);
}

// A lane's levels and hold counters as the 512-bit passes carry them in registers
// (counters in 32-bit lanes).
__attribute__((target("avx512f,avx512vl,avx2"), always_inline)) inline void
LoadLevels(const CLanes& l, int k, __m512d& pl, __m512d& pmax, __m512d& hl, __m256i& pk, __m256i& hk)
{
    pl = _mm512_loadu_pd(l.pl + k);
    pmax = _mm512_loadu_pd(l.pmax + k);
    hl = _mm512_loadu_pd(l.hl + k);
    pk = _mm512_maskz_cvttpd_epi32(__mmask8(0xFF), _mm512_loadu_pd(l.pk + k));
    hk = _mm512_maskz_cvttpd_epi32(__mmask8(0xFF), _mm512_loadu_pd(l.hk + k));
}

__attribute__((target("avx512f,avx512vl,avx2"), always_inline)) inline void
StoreLevels(const CLanes& l, int k, __m512d pl, __m512d pmax, __m512d hl, __m256i pk, __m256i hk)
{
    _mm512_storeu_pd(l.pl + k, pl);
    _mm512_storeu_pd(l.pmax + k, pmax);
    _mm512_storeu_pd(l.hl + k, hl);
    _mm512_storeu_pd(l.pk + k, _mm512_maskz_cvtepi32_pd(__mmask8(0xFF), pk));
    _mm512_storeu_pd(l.hk + k, _mm512_maskz_cvtepi32_pd(__mmask8(0xFF), hk));
}

// kV registers of eight lanes each. The step's choice sits in mask registers, off the
// levels' chains: both products are made and one kept, and a held lane keeps its
// level through the masked add, so each level's chain per sample is Step's subtract,
// multiply and add and one select. The file is built without contraction: nothing
// is fused. The samples come from the lanes' rows (`stride` magnitudes apart, n rounded
// up to 8 within them; the clip memory was noted when they were copied), turned eight
// by eight into one vector per sample beside the levels' chains. The hold counters
// count in 32-bit lanes: half the width of the levels, the same counts.
template <int kV>
__attribute__((target("avx512f,avx512vl,avx2"))) void FollowLanesAvx512(const CLanes& l, int base,
                                                                         const float* rows, int stride, int n)
{
    __m512d pl[kV], pmax[kV], hl[kV];
    __m512d pa[kV], pr[kV], ha[kV], hr[kV];
    __m256i pk[kV], hk[kV], ph[kV], hh[kV];
    for (int v = 0; v < kV; ++v) {
        const int k = base + 8 * v;
        LoadLevels(l, k, pl[v], pmax[v], hl[v], pk[v], hk[v]);
        pa[v] = _mm512_loadu_pd(l.pa + k);
        pr[v] = _mm512_loadu_pd(l.pr + k);
        ph[v] = _mm512_maskz_cvttpd_epi32(__mmask8(0xFF), _mm512_loadu_pd(l.ph + k));
        ha[v] = _mm512_loadu_pd(l.ha + k);
        hr[v] = _mm512_loadu_pd(l.hr + k);
        hh[v] = _mm512_maskz_cvttpd_epi32(__mmask8(0xFF), _mm512_loadu_pd(l.hh + k));
    }
    const __m256i one = _mm256_set1_epi32(1), zero = _mm256_setzero_si256();
    for (int i0 = 0; i0 < n; i0 += 8) {
        __m256 samples[kV][8];
        for (int v = 0; v < kV; ++v)
            Transpose8(rows + std::ptrdiff_t(base + 8 * v) * stride + i0, stride, samples[v]);
        const int count = std::min(8, n - i0);
        for (int s = 0; s < count; ++s)
            for (int v = 0; v < kV; ++v) {
                const __m512d x = _mm512_maskz_cvtps_pd(__mmask8(0xFF), samples[v][s]);
                // Off the level's chain: the counter's test, both products' inputs.
                const __mmask8 lt = _mm256_cmplt_epi32_mask(pk[v], ph[v]);
                const __mmask8 att = _mm512_cmp_pd_mask(x, pl[v], _CMP_GT_OQ);
                const __m512d d = _mm512_sub_pd(pl[v], x);
                const __m512d m = Pick(att, _mm512_mul_pd(d, pr[v]), _mm512_mul_pd(d, pa[v]));
                pl[v] = _mm512_mask_add_pd(pl[v], __mmask8(att | ~lt), m, x); // held: kept
                pk[v] = _mm256_mask_mov_epi32(_mm256_mask_add_epi32(pk[v], lt, pk[v], one), att, zero);
                pmax[v] = _mm512_mask_max_pd(pmax[v], __mmask8(0xFF), pl[v], pmax[v]); // pl > pmax ? pl : pmax, NaN, zeros

                const __m512d p = pl[v];
                const __mmask8 hlt = _mm256_cmplt_epi32_mask(hk[v], hh[v]);
                const __mmask8 hatt = _mm512_cmp_pd_mask(p, hl[v], _CMP_GT_OQ);
                const __m512d hd = _mm512_sub_pd(hl[v], p);
                const __m512d hm = Pick(hatt, _mm512_mul_pd(hd, hr[v]), _mm512_mul_pd(hd, ha[v]));
                hl[v] = _mm512_mask_add_pd(hl[v], __mmask8(hatt | ~hlt), hm, p);
                hk[v] = _mm256_mask_mov_epi32(_mm256_mask_add_epi32(hk[v], hlt, hk[v], one), hatt, zero);
            }
    }
    for (int v = 0; v < kV; ++v) {
        const int k = base + 8 * v;
        StoreLevels(l, k, pl[v], pmax[v], hl[v], pk[v], hk[v]);
    }
}

// FollowLanesAvx512 for lanes whose attack coefficients are all 0, on a block without
// an infinite magnitude and peak levels that start finite or NaN. An attack then
// lands on its input exactly, and a release never goes below it, so each step is
// the larger of the input and what the lane keeps (its level while held, else the
// release): Step's subtract, multiply and add and one max on the level's chain,
// nothing waiting for a comparison. The comparisons only reset the hold counters,
// which count with vector compares (a compare into a mask register and its use on
// the counter's own chain cost more than a step on this processor's kind).
template <int kV>
__attribute__((target("avx512f,avx512vl,avx2"))) void FollowLanesInstantAvx512(const CLanes& l, int base,
                                                                                const float* rows, int stride, int n)
{
    __m512d pl[kV], pmax[kV], hl[kV], pr[kV], hr[kV];
    __m256i pk[kV], hk[kV], ph[kV], hh[kV];
    for (int v = 0; v < kV; ++v) {
        const int k = base + 8 * v;
        LoadLevels(l, k, pl[v], pmax[v], hl[v], pk[v], hk[v]);
        pr[v] = _mm512_loadu_pd(l.pr + k);
        ph[v] = _mm512_maskz_cvttpd_epi32(__mmask8(0xFF), _mm512_loadu_pd(l.ph + k));
        hr[v] = _mm512_loadu_pd(l.hr + k);
        hh[v] = _mm512_maskz_cvttpd_epi32(__mmask8(0xFF), _mm512_loadu_pd(l.hh + k));
    }
    for (int i0 = 0; i0 < n; i0 += 8) {
        __m256 samples[kV][8];
        for (int v = 0; v < kV; ++v)
            Transpose8(rows + std::ptrdiff_t(base + 8 * v) * stride + i0, stride, samples[v]);
        const int count = std::min(8, n - i0);
        for (int s = 0; s < count; ++s)
            for (int v = 0; v < kV; ++v) {
                const __m512d x = _mm512_maskz_cvtps_pd(__mmask8(0xFF), samples[v][s]);
                const __m256i lt = _mm256_cmpgt_epi32(ph[v], pk[v]); // -1 while held
                const __mmask8 att = _mm512_cmp_pd_mask(x, pl[v], _CMP_GT_OQ);
                const __m512d d = _mm512_sub_pd(pl[v], x);
                const __m512d kept = _mm512_mask_add_pd(pl[v], _mm256_cmpge_epi32_mask(pk[v], ph[v]),
                                                        _mm512_mul_pd(d, pr[v]), x);
                pl[v] = _mm512_mask_max_pd(kept, __mmask8(0xFF), x, kept); // x > kept ? x : kept
                pk[v] = _mm256_maskz_mov_epi32(__mmask8(~att), _mm256_sub_epi32(pk[v], lt));
                pmax[v] = _mm512_mask_max_pd(pmax[v], __mmask8(0xFF), pl[v], pmax[v]);

                const __m512d p = pl[v];
                const __m256i hlt = _mm256_cmpgt_epi32(hh[v], hk[v]);
                const __mmask8 hatt = _mm512_cmp_pd_mask(p, hl[v], _CMP_GT_OQ);
                const __m512d hd = _mm512_sub_pd(hl[v], p);
                const __m512d hkept = _mm512_mask_add_pd(hl[v], _mm256_cmpge_epi32_mask(hk[v], hh[v]),
                                                         _mm512_mul_pd(hd, hr[v]), p);
                hl[v] = _mm512_mask_max_pd(hkept, __mmask8(0xFF), p, hkept);
                hk[v] = _mm256_maskz_mov_epi32(__mmask8(~hatt), _mm256_sub_epi32(hk[v], hlt));
            }
    }
    for (int v = 0; v < kV; ++v) {
        const int k = base + 8 * v;
        StoreLevels(l, k, pl[v], pmax[v], hl[v], pk[v], hk[v]);
    }
}

// A peak step from a level that started at 0 in the eight: max(0, d) keeps d when it
// is 0 or NaN (the second operand), so an attack lands on x, NaN bits too.
__attribute__((target("avx512f"), always_inline)) inline __m512d FreshStep(__m512d fresh, __m512d x, __m512d release,
                                                                         __m512d zero)
{
    const __m512d d = _mm512_mask_max_pd(fresh, __mmask8(0xFF), zero, _mm512_sub_pd(fresh, x));
    return _mm512_add_pd(_mm512_mul_pd(d, release), x);
}

// FollowLanesInstantAvx512 for a block in which no lane's peak follower holds (hold
// length 0) and every lane's hold follower holds throughout (its count stays under
// the hold length even without an attack). A peak step is then
// f(level) = max(x, (level - x) * release + x), worked out as Step's release with an
// attack's negative difference raised to 0 first (lands on x exactly), and a hold step
// is the larger of the peak level and the level held (a single max). f never
// decreases with the level, so f(max(a, b)) = max(f(a), f(b)): over eight samples the
// level is the larger of the release alone from the level before them (three
// operations a sample on the chain carried from one eight to the next) and the steps
// from 0 over the same samples (which wait for nothing before them), and the chain
// carried takes one max per eight samples. No level is -0, and a NaN reaches both in
// the same sample, so the larger of the two has the bits of the single chain.
// kLean: every peak hold count is 0 (without a peak hold it stays 0) and every maximum
// is at least its hold level, so the maximum after the block is the larger of the one
// before and the hold level after (both the larger of where they start and the block's
// peak levels, NaNs skipped): neither is worked out per sample, and the peak and hold
// levels only at each eight's end unless a hold level may rise in it (see there).
template <int kV, bool kLean>
__attribute__((target("avx512f,avx512vl,avx2"))) void FollowLanesHeldAvx512(const CLanes& l, int base,
                                                                             const float* rows, int stride, int n)
{
    __m512d pl[kV], pmax[kV], hl[kV], pr[kV];
    __m256i pk[kV], hk[kV];
    for (int v = 0; v < kV; ++v) {
        const int k = base + 8 * v;
        LoadLevels(l, k, pl[v], pmax[v], hl[v], pk[v], hk[v]);
        pr[v] = _mm512_loadu_pd(l.pr + k);
    }
    const __m512d zero = _mm512_setzero_pd();
    const __m256i one = _mm256_set1_epi32(1);
    for (int i0 = 0; i0 < n; i0 += 8) {
        __m256 samples[kV][8];
        __m512d fresh[kV], decay[kV]; // the steps from 0, the release alone
        __m512d topFresh[kV], topDecay[kV]; // kLean: the largest of each and the hold level
        for (int v = 0; v < kV; ++v) {
            Transpose8(rows + std::ptrdiff_t(base + 8 * v) * stride + i0, stride, samples[v]);
            fresh[v] = zero;
            decay[v] = pl[v];
            topFresh[v] = topDecay[v] = hl[v];
        }
        const int count = std::min(8, n - i0);
        for (int s = 0; s < count; ++s)
            for (int v = 0; v < kV; ++v) {
                const __m512d x = _mm512_maskz_cvtps_pd(__mmask8(0xFF), samples[v][s]);
                fresh[v] = s == 0 ? x : FreshStep(fresh[v], x, pr[v], zero);
                decay[v] = _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(decay[v], x), pr[v]), x);
                if constexpr (kLean) {
                    // max(a, top) keeps top when either is NaN (the second operand).
                    topFresh[v] = _mm512_mask_max_pd(topFresh[v], __mmask8(0xFF), fresh[v], topFresh[v]);
                    topDecay[v] = _mm512_mask_max_pd(topDecay[v], __mmask8(0xFF), decay[v], topDecay[v]);
                } else {
                    const __m512d p = _mm512_mask_max_pd(decay[v], __mmask8(0xFF), fresh[v], decay[v]);
                    const __mmask8 att = _mm512_cmp_pd_mask(x, pl[v], _CMP_GT_OQ);
                    pk[v] = _mm256_maskz_mov_epi32(__mmask8(~att), pk[v]);
                    pmax[v] = _mm512_mask_max_pd(pmax[v], __mmask8(0xFF), p, pmax[v]);
                    pl[v] = p;
                    const __mmask8 hatt = _mm512_cmp_pd_mask(p, hl[v], _CMP_GT_OQ);
                    hl[v] = _mm512_mask_max_pd(hl[v], __mmask8(0xFF), p, hl[v]); // p > hl ? p : hl, NaN too
                    hk[v] = _mm256_maskz_mov_epi32(__mmask8(~hatt), _mm256_add_epi32(hk[v], one));
                }
            }
        // kLean: a peak level p = max(fresh, decay) rises above the hold level only if
        // fresh or decay does (a NaN p is a NaN decay, skipped by both); without that the
        // hold levels stay and their counts go on, so p is only made at the eight's end.
        // Else the eight runs again sample by sample from where it started.
        if constexpr (kLean)
            for (int v = 0; v < kV; ++v) {
                const __mmask8 rose = __mmask8(_mm512_cmp_pd_mask(topFresh[v], hl[v], _CMP_GT_OQ) |
                                               _mm512_cmp_pd_mask(topDecay[v], hl[v], _CMP_GT_OQ));
                if (rose == 0) {
                    pl[v] = _mm512_mask_max_pd(decay[v], __mmask8(0xFF), fresh[v], decay[v]);
                    hk[v] = _mm256_add_epi32(hk[v], _mm256_set1_epi32(count));
                    continue;
                }
                __m512d f = zero, d = pl[v];
                for (int s = 0; s < count; ++s) {
                    const __m512d x = _mm512_maskz_cvtps_pd(__mmask8(0xFF), samples[v][s]);
                    f = s == 0 ? x : FreshStep(f, x, pr[v], zero);
                    d = _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(d, x), pr[v]), x);
                    const __m512d p = _mm512_mask_max_pd(d, __mmask8(0xFF), f, d);
                    pl[v] = p;
                    const __mmask8 hatt = _mm512_cmp_pd_mask(p, hl[v], _CMP_GT_OQ);
                    hl[v] = _mm512_mask_max_pd(hl[v], __mmask8(0xFF), p, hl[v]);
                    hk[v] = _mm256_maskz_mov_epi32(__mmask8(~hatt), _mm256_add_epi32(hk[v], one));
                }
            }
    }
    for (int v = 0; v < kV; ++v) {
        const int k = base + 8 * v;
        if constexpr (kLean)
            pmax[v] = _mm512_mask_max_pd(pmax[v], __mmask8(0xFF), hl[v], pmax[v]); // hl > pmax ? hl : pmax
        StoreLevels(l, k, pl[v], pmax[v], hl[v], pk[v], hk[v]);
    }
}

bool HasAvx512()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    return has;
}

// What CopyMagnitudes found in a block.
enum : int
{
    kOverOne = 1,  // a magnitude over 1 (the clip memory)
    kInfinite = 2, // an infinite magnitude
};

// CopyMagnitudes for adjacent samples, sixteen at a time (the last ones under a mask).
// The tests look at the largest magnitude only (a NaN never is the largest, nor over 1).
__attribute__((target("avx512f"))) int CopyMagnitudesAvx512(float* row, const float* samples, int n)
{
    __m512 largest = _mm512_setzero_ps();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512 x = _mm512_abs_ps(_mm512_loadu_ps(samples + i));
        _mm512_storeu_ps(row + i, x);
        largest = _mm512_mask_max_ps(largest, __mmask16(0xFFFF), x, largest); // a NaN x keeps `largest`
    }
    if (i < n) {
        const __mmask16 rest = __mmask16((1u << (n - i)) - 1);
        const __m512 x = _mm512_abs_ps(_mm512_maskz_loadu_ps(rest, samples + i));
        _mm512_mask_storeu_ps(row + i, rest, x);
        largest = _mm512_mask_max_ps(largest, __mmask16(0xFFFF), x, largest); // lanes past n hold 0
    }
    const __mmask16 over = _mm512_cmp_ps_mask(largest, _mm512_set1_ps(1.0f), _CMP_GT_OQ);
    const __mmask16 infinite = _mm512_cmp_ps_mask(largest, _mm512_set1_ps(FLT_MAX), _CMP_GT_OQ);
    return (over != 0 ? kOverOne : 0) | (infinite != 0 ? kInfinite : 0);
}
#endif

// Copies a block's magnitudes into a lane's row (what every pass reads of a sample)
// and tells whether one of them is over 1 (the clip memory's test, made here once
// instead of per sample in the pass) or infinite.
int CopyMagnitudes(float* row, const float* samples, std::ptrdiff_t inc, int n)
{
    int i = 0;
    bool over = false, infinite = false;
#ifdef VELK_METER_LANES_AVX2
    if (inc == 1 && HasAvx512())
        return CopyMagnitudesAvx512(row, samples, n);
#endif
#if defined(__SSE2__)
    if (inc == 1) {
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), one = _mm_set1_ps(1.0f),
                     largest = _mm_set1_ps(FLT_MAX);
        __m128 any = _mm_setzero_ps(), anyInfinite = _mm_setzero_ps();
        for (; i + 4 <= n; i += 4) {
            const __m128 x = _mm_and_ps(_mm_loadu_ps(samples + i), magnitude);
            _mm_storeu_ps(row + i, x);
            any = _mm_or_ps(any, _mm_cmpgt_ps(x, one));
            anyInfinite = _mm_or_ps(anyInfinite, _mm_cmpgt_ps(x, largest));
        }
        over = _mm_movemask_ps(any) != 0;
        infinite = _mm_movemask_ps(anyInfinite) != 0;
    }
#endif
    for (; i < n; ++i) {
        const float x = std::fabs(samples[i * inc]);
        row[i] = x;
        over |= x > 1.0f;
        infinite |= x > FLT_MAX;
    }
    return (over ? kOverOne : 0) | (infinite ? kInfinite : 0);
}

} // namespace

// Channels of one or more meters waiting for their block's recursion, as lanes of
// one pass. Sized at set-up; a block that does not fit runs at once, in slices.
class CPeakMeter::CGroup
{
public:
    CGroup(int lanes, int samples)
        : m_lanes(std::max(8, (lanes + 7) & ~7))
        , m_samples(samples)
        , m_xs(size_t(m_lanes) * size_t(samples))
        , m_interleaved(m_xs.size())
        , m_values(size_t(m_lanes) * 12)
        , m_owners(size_t(m_lanes))
    {
        double* v = m_values.data();
        const size_t L = size_t(m_lanes);
        m_l = CLanes {v, v + L, v + 2 * L, v + 3 * L, v + 4 * L, v + 5 * L,
                      v + 6 * L, v + 7 * L, v + 8 * L, v + 9 * L, v + 10 * L, v + 11 * L};
    }

    CPeakMeter* last = nullptr; // the member whose block ends the group's pass

    int Lanes() const { return m_lanes; }
    int Samples() const { return m_samples; }
    int Used() const { return m_used; }
    int PendingSamples() const { return m_n; }

    // Queues one channel; the caller checked that a lane is free and the block fits.
    void Add(CChannel& peak, CChannel& hold, const CBallistics& b, const float* samples, std::ptrdiff_t inc, int n)
    {
        const int k = m_used++;
        m_n = n;
        if (k == 0)
            m_stride = (n + 7) & ~7; // the rows side by side: fewer lines and pages to touch
        Set(k, peak.level, peak.maximum, hold.level, peak.holdCounter, hold.holdCounter, b, n);
        m_setLanes = std::max(m_setLanes, k + 1);
        m_owners[size_t(k)] = {&peak, &hold};
        const int found = CopyMagnitudes(m_xs.data() + std::ptrdiff_t(k) * m_stride, samples, inc, n);
        if (found & kOverOne)
            m_l.over[k] = 1.0;
        m_infinite = m_infinite || (found & kInfinite) != 0;
    }

    // Runs the queued lanes and hands the results to their channels.
    void Run()
    {
        if (m_used == 0)
            return;
        const int n = m_n;
        if (m_used <= 2) {
            if (m_used == 2)
                FollowLanePair(m_l, 0, m_xs.data(), m_stride, n);
            else
                FollowLane(m_l, 0, m_xs.data(), m_stride, n);
        }
#ifdef VELK_METER_LANES_AVX2
        else if (HasAvx512()) {
            const int lanes = (m_used + 7) & ~7;
            ClearBallistics(lanes);
            // Up to four registers in one pass: their chains overlap.
            const float* rows = m_xs.data();
            const bool instant = !m_infinite && m_instant;
            if (instant && m_held) {
                if (m_lean)
                    RunHeld<true>(lanes, rows, n);
                else
                    RunHeld<false>(lanes, rows, n);
            } else if (instant) {
                int base = 0;
                for (; lanes - base > 32; base += 32)
                    FollowLanesInstantAvx512<4>(m_l, base, rows, m_stride, n);
                switch ((lanes - base) / 8) {
                case 1: FollowLanesInstantAvx512<1>(m_l, base, rows, m_stride, n); break;
                case 2: FollowLanesInstantAvx512<2>(m_l, base, rows, m_stride, n); break;
                case 3: FollowLanesInstantAvx512<3>(m_l, base, rows, m_stride, n); break;
                default: FollowLanesInstantAvx512<4>(m_l, base, rows, m_stride, n); break;
                }
            } else {
                int base = 0;
                for (; lanes - base > 32; base += 32)
                    FollowLanesAvx512<4>(m_l, base, rows, m_stride, n);
                switch ((lanes - base) / 8) {
                case 1: FollowLanesAvx512<1>(m_l, base, rows, m_stride, n); break;
                case 2: FollowLanesAvx512<2>(m_l, base, rows, m_stride, n); break;
                case 3: FollowLanesAvx512<3>(m_l, base, rows, m_stride, n); break;
                default: FollowLanesAvx512<4>(m_l, base, rows, m_stride, n); break;
                }
            }
        }
        else if (HasAvx2()) {
            const int lanes = (m_used + 3) & ~3;
            ClearBallistics(lanes);
            Interleave(m_xs.data(), m_stride, (lanes + 7) & ~7, n, m_interleaved.data());
            int base = 0;
            for (; lanes - base >= 8; base += 8)
                FollowLanesAvx2<2>(m_l, base, m_interleaved.data(), (lanes + 7) & ~7, n);
            if (base < lanes)
                FollowLanesAvx2<1>(m_l, base, m_interleaved.data(), (lanes + 7) & ~7, n);
        }
#endif
        else {
            int k = 0;
            for (; k + 2 <= m_used; k += 2)
                FollowLanePair(m_l, k, m_xs.data(), m_stride, n);
            if (k < m_used)
                FollowLane(m_l, k, m_xs.data(), m_stride, n);
        }
        for (int k = 0; k < m_used; ++k) {
            CChannel& p = *m_owners[size_t(k)].first;
            CChannel& h = *m_owners[size_t(k)].second;
            p.level = m_l.pl[k];
            p.maximum = m_l.pmax[k];
            p.clipped = p.clipped || m_l.over[k] != 0.0;
            p.holdCounter = int32_t(m_l.pk[k]);
            h.level = m_l.hl[k];
            h.holdCounter = int32_t(m_l.hk[k]);
        }
        m_used = 0;
        m_n = 0;
        m_infinite = false;
        m_instant = m_held = m_lean = true;
        for (CPeakMeter* m : m_members)
            m->m_pending = false;
    }

    std::vector<CPeakMeter*> m_members;

private:
#ifdef VELK_METER_LANES_AVX2
    template <bool kLean>
    void RunHeld(int lanes, const float* rows, int n)
    {
        int base = 0;
        for (; lanes - base > 32; base += 32)
            FollowLanesHeldAvx512<4, kLean>(m_l, base, rows, m_stride, n);
        switch ((lanes - base) / 8) {
        case 1: FollowLanesHeldAvx512<1, kLean>(m_l, base, rows, m_stride, n); break;
        case 2: FollowLanesHeldAvx512<2, kLean>(m_l, base, rows, m_stride, n); break;
        case 3: FollowLanesHeldAvx512<3, kLean>(m_l, base, rows, m_stride, n); break;
        default: FollowLanesHeldAvx512<4, kLean>(m_l, base, rows, m_stride, n); break;
        }
    }
#endif

    // Lanes from the last used one up to `lanes` run on whatever they hold and are
    // dropped. Without ballistics (coefficients 0, no hold) a level only follows its
    // input, so nothing they hold makes the pass slow; lanes cleared once stay so
    // until a channel takes them.
    void ClearBallistics(int lanes)
    {
        if (m_setLanes <= m_used)
            return;
        for (int k = m_used; k < std::min(lanes, m_setLanes); ++k)
            for (const double* a : {m_l.pa, m_l.pr, m_l.ph, m_l.ha, m_l.hr, m_l.hh})
                const_cast<double*>(a)[k] = 0.0;
        if (m_setLanes <= lanes)
            m_setLanes = m_used;
    }

    // Notes which passes lane k's block can take, with those of the lanes before it:
    // FollowLanesInstantAvx512 takes attack coefficients of 0 (the hold followers'
    // always are) and peak levels that start finite (and no infinite magnitude in the
    // block, noted apart); FollowLanesHeldAvx512 after it no peak hold and hold counts
    // that stay under the hold length for the whole block, its lean form peak hold
    // counts of 0 and maxima at least their hold levels (NaN fails).
    void Set(int k, double pl, double pmax, double hl, int32_t pk, int32_t hk, const CBallistics& b, int n)
    {
        m_instant = m_instant && b.pa == 0.0 && !(pl > DBL_MAX); // NaN passes
        m_held = m_held && b.ph == 0 && int64_t(hk) + n <= b.hh;
        m_lean = m_lean && pk == 0 && pmax >= hl;
        m_l.pl[k] = pl;
        m_l.pmax[k] = pmax;
        m_l.hl[k] = hl;
        m_l.pk[k] = double(pk);
        m_l.hk[k] = double(hk);
        m_l.over[k] = 0.0;
        const_cast<double*>(m_l.pa)[k] = b.pa;
        const_cast<double*>(m_l.pr)[k] = b.pr;
        const_cast<double*>(m_l.ph)[k] = double(b.ph);
        const_cast<double*>(m_l.ha)[k] = b.ha;
        const_cast<double*>(m_l.hr)[k] = b.hr;
        const_cast<double*>(m_l.hh)[k] = double(b.hh);
    }

    int m_lanes;
    int m_samples;
    int m_used = 0;
    int m_setLanes = 0; // lanes past it hold no ballistics
    int m_n = 0;
    bool m_infinite = false; // an infinite magnitude among the queued lanes' blocks
    bool m_instant = true, m_held = true, m_lean = true; // what the queued lanes can take (Set)
    int m_stride = 0;                 // samples from one lane's row to the next, n rounded up to 8
    std::vector<float> m_xs;          // lane k's samples at k * m_stride
    std::vector<float> m_interleaved; // the same, lanes side by side per sample
    std::vector<double> m_values;
    std::vector<std::pair<CChannel*, CChannel*>> m_owners;
    CLanes m_l {};
};

namespace {
} // namespace

const IConstFilterProductInfo& CPeakMeter::GetProductInfo() const
{
    static const CFilterProductInfo info(kMakerName, "Peak Meter", "1.0", kMakerNotice, "Peak Level Meter", 13, "");
    return info;
}

CPeakMeter::CPeakMeter(int channels, double floorDb, double ceilingDb, double maxCeilingDb, bool privateOutputs,
                       bool idleReset)
    : m_channels(std::max(channels, 0))
    , m_floorDb(floorDb)
    , m_ceilingDb(ceilingDb)
    , m_maxCeilingDb(maxCeilingDb)
    , m_privateOutputs(privateOutputs)
    , m_idleReset(idleReset)
    , m_processInfo(m_channels, 0)
    , m_outputValues(4 * m_channels)
    , m_floorLevel(std::pow(10.0, floorDb * 0.05))
    , m_group(std::make_shared<CGroup>(m_channels, kOwnSamples))
{
    m_group->m_members.push_back(this);
    m_group->last = this;
    m_peak.channels.resize(size_t(m_channels));
    m_hold.channels.resize(size_t(m_channels));
    SetParams(MeterParamInfos());

    CParamInfos& outputs = privateOutputs ? m_privateOutputParams : m_outputParams;
    auto& s = outputs.GetStorage();
    s.SetSize(4 * m_channels, false);
    for (int c = 0; c < m_channels; ++c) {
        Velk::Core::CCharString suffix;
        if (m_channels > 1)
            suffix.Format("(%d)", c + 1);
        auto name = [&](const char* base) {
            Velk::Core::CCharString n(base);
            n.Append(suffix);
            return n;
        };
        auto db = [] { return new CParamValueToText("%+.1f", false, "{value}"); };
        s.data[4 * c + 0] = CParamInfo(kParamTypeContinuous, floorDb, ceilingDb, floorDb, name("Peak"), "dB", "", db());
        s.data[4 * c + 1] =
            CParamInfo(kParamTypeContinuous, floorDb, ceilingDb, floorDb, name("Peak Hold"), "dB", "", db());
        s.data[4 * c + 2] =
            CParamInfo(kParamTypeContinuous, floorDb, maxCeilingDb, floorDb, name("Peak Max"), "dB", "", db());
        s.data[4 * c + 3] =
            CParamInfo(kParamTypeBoolean, 0, 1, 0, name("Clipped"), nullptr, "", new CEnumToText("No Clip;Clip", 0));
    }
    // The dB outputs read the floor until the first update.
    for (int c = 0; c < m_channels; ++c)
        for (int k = 0; k < 3; ++k)
            m_outputValues.SetValue(4 * c + k, floorDb);
}

CPeakMeter::CPeakMeter(const CPeakMeter& other)
    : IFilter()
    , CBaseCoreDSPFilter(other)
    , m_channels(other.m_channels)
    , m_floorDb(other.m_floorDb)
    , m_ceilingDb(other.m_ceilingDb)
    , m_maxCeilingDb(other.m_maxCeilingDb)
    , m_privateOutputs(other.m_privateOutputs)
    , m_idleReset(other.m_idleReset)
    , m_processInfo(other.m_processInfo)
    , m_peak(other.Settled().m_peak)
    , m_hold(other.m_hold)
    , m_clipResetState(other.m_clipResetState)
    , m_maxResetState(other.m_maxResetState)
    , m_outputValues(other.m_outputValues)
    , m_floorLevel(other.m_floorLevel)
    , m_group(std::make_shared<CGroup>(m_channels, kOwnSamples))
{
    m_group->m_members.push_back(this);
    m_group->last = this;
}

CPeakMeter::~CPeakMeter()
{
    Leave();
}

void CPeakMeter::Leave()
{
    if (m_pending)
        m_group->Run();
    auto& members = m_group->m_members;
    members.erase(std::remove(members.begin(), members.end(), this), members.end());
    if (m_group->last == this)
        m_group->last = members.empty() ? nullptr : members.back();
}

void CPeakMeter::MeasureTogether(CPeakMeter* const* meters, int count)
{
    int lanes = 0;
    for (int i = 0; i < count; ++i)
        lanes += meters[i]->m_channels;
    auto group = std::make_shared<CGroup>(lanes, kGroupSamples);
    for (int i = 0; i < count; ++i) {
        meters[i]->Leave();
        meters[i]->m_group = group;
        group->m_members.push_back(meters[i]);
    }
    group->last = count > 0 ? meters[count - 1] : nullptr;
}

const CPeakMeter& CPeakMeter::Settled() const
{
    if (m_pending)
        m_group->Run();
    return *this;
}

void CPeakMeter::OnParamsChanged(const Velk::Containers::IConstValueVector<double>& values)
{
    const double sr = m_sampleRate;
    if (sr == 0.0 || values.GetCount() < kParamsCount)
        return;
    const double a = values.GetValue(kAttack) * sr * 0.001;
    m_peak.attackCoefficient = a == 0.0 ? 0.0 : std::exp(-kLn10 / a);
    m_peak.holdLength = int32_t(values.GetValue(kHold) * sr * 0.001 + 0.5);
    const double r = values.GetValue(kRelease) * sr * 0.001;
    m_peak.releaseLength = int32_t(r);
    m_peak.releaseCoefficient = r == 0.0 ? 0.0 : std::exp(-kLn10 / r);

    m_hold.holdLength = int32_t(values.GetValue(kMeterHold) * sr * 0.001);
    const double s = values.GetValue(kHoldResetSpeed) * 0.05 / sr;
    if (s == 0.0) {
        m_hold.releaseCoefficient = 1.0;
        m_hold.releaseLength = 0;
    } else {
        m_hold.releaseCoefficient = std::exp(-kLn10 * s);
        m_hold.releaseLength = int32_t(1.0 / s);
    }
    m_hold.attackCoefficient = 0.0;
    m_decayBlock = -1;

    const bool clip = values.GetValue(kClipReset) > 0.5;
    const bool max = values.GetValue(kMaxPeakReset) > 0.5;
    if (clip != m_clipResetState || max != m_maxResetState)
        Settled();
    if (clip != m_clipResetState) {
        m_clipResetState = clip;
        for (auto& c : m_peak.channels)
            c.clipped = false;
    }
    if (max != m_maxResetState) {
        m_maxResetState = max;
        for (auto& c : m_peak.channels)
            c.maximum = 0.0;
    }
}

void CPeakMeter::ResetState()
{
    Settled();
    for (auto* follower : {&m_peak, &m_hold}) {
        for (auto& c : follower->channels) {
            c.level = 0.0;
            c.holdCounter = 0;
        }
    }
}

void CPeakMeter::IdleBlock(const CProcessBlock& block)
{
    Settled();
    if (!block.inputs || !block.outputs || block.inputs->GetCount() < m_inputChannels)
        return;
    if (block.variations)
        ApplyProperties(block.variations->GetCurrent());
    if (!m_levelsZero) {
        const int connected = std::min(m_inputChannels, m_channels);
        for (int c = 0; c < connected; ++c) {
            m_peak.channels[size_t(c)].level = 0.0;
            m_hold.channels[size_t(c)].level = 0.0;
        }
        m_levelsZero = true;
    }
    if (block.variations)
        ApplyProperties(block.variations->GetPending());
}

void CPeakMeter::ProcessBlock(const CProcessBlock& block)
{
    if (m_idleReset && block.hostFlag == 0) {
        // Levels already down, nothing waiting in the group and no values to take: the
        // idle block would change nothing.
        if (!m_levelsZero || m_pending || block.variations)
            IdleBlock(block);
    } else
        MeasureBlock(block);
}

void CPeakMeter::MeasureBlock(const CProcessBlock& block)
{
    Settled();
    m_levelsZero = false;
    const int connected = std::min(m_inputChannels, m_channels);
    if (!block.inputs || !block.outputs || block.inputs->GetCount() < m_inputChannels)
        return;
    if (block.variations)
        ApplyProperties(block.variations->GetCurrent());
    const double floorLevel = m_floorLevel;
    const int n = block.samplesCount;
    const CBallistics b {m_peak.attackCoefficient, m_peak.releaseCoefficient, m_hold.attackCoefficient,
                         m_hold.releaseCoefficient, m_peak.holdLength, m_hold.holdLength};
    auto load = [this](int c) {
        const CChannel& p = m_peak.channels[size_t(c)];
        const CChannel& h = m_hold.channels[size_t(c)];
        return CFollowers {p.level, p.maximum, h.level, p.holdCounter, h.holdCounter, p.clipped};
    };
    auto store = [this](int c, const CFollowers& f) {
        CChannel& p = m_peak.channels[size_t(c)];
        CChannel& h = m_hold.channels[size_t(c)];
        p.level = f.pl;
        p.maximum = f.pmax;
        p.holdCounter = f.pk;
        p.clipped = f.clipped;
        h.level = f.hl;
        h.holdCounter = f.hk;
    };
    if (n != m_decayBlock) {
        m_decayBlock = n;
        m_peakDecay = Decay(m_peak.releaseCoefficient, n);
        m_holdDecay = Decay(m_hold.releaseCoefficient, n);
    }
    // Channels whose levels cannot become tiny wait in the group for one pass with
    // its other lanes; the others run alone at once with the flush.
    // A meter alone takes its channels two at a time straight from their streams.
    const bool unitBallistics = UnitBallistics(b);
    CGroup& g = *m_group;
    const bool alone = g.m_members.size() == 1;
    CInput first;
    int waiting = -1;
    for (int c = 0; c < connected; ++c) {
        const IAudioStream& stream = *block.inputs->GetAt(c);
        const float* samples = stream.GetConstSamples();
        if (!samples || (m_peak.channels[size_t(c)].level <= floorLevel &&
                         m_hold.channels[size_t(c)].level <= floorLevel && stream.IsSilent()))
            continue;
        const std::ptrdiff_t inc = stream.GetIncrement();
        CFollowers f = load(c);
        if (!unitBallistics || !CanSkipFlush(f, m_peakDecay, m_holdDecay)) {
            Follow<true>(f, b, samples, inc, n);
            store(c, f);
            continue;
        }
        if (alone) {
            const CInput input {samples, inc};
            if (waiting < 0) {
                waiting = c;
                first = input;
            } else {
                CFollowers f0 = load(waiting);
                FollowPair(f0, f, b, first, input, n);
                store(waiting, f0);
                store(c, f);
                waiting = -1;
            }
            continue;
        }
        CChannel& p = m_peak.channels[size_t(c)];
        CChannel& h = m_hold.channels[size_t(c)];
        if (g.Used() == g.Lanes() || (g.Used() > 0 && g.PendingSamples() != n))
            g.Run();
        if (n <= g.Samples()) {
            g.Add(p, h, b, samples, inc, n);
            m_pending = true;
            continue;
        }
        g.Run(); // a block longer than the group holds: in slices, now
        for (int done = 0; done < n; done += g.Samples()) {
            g.Add(p, h, b, samples + done * inc, inc, std::min(g.Samples(), n - done));
            g.Run();
        }
    }
    if (waiting >= 0) {
        CFollowers f = load(waiting);
        Follow<false>(f, b, first.samples, first.increment, n);
        store(waiting, f);
    }
    if (m_pending && m_group->last == this)
        m_group->Run();
    if (block.variations)
        ApplyProperties(block.variations->GetPending());
}

void CPeakMeter::UpdateOutputParams()
{
    Settled();
    for (int c = 0; c < m_channels; ++c) {
        const CChannel& p = m_peak.channels[size_t(c)];
        m_outputValues.SetValue(4 * c + 0, ToDb(p.level, m_floorDb, m_ceilingDb));
        m_outputValues.SetValue(4 * c + 1, ToDb(m_hold.channels[size_t(c)].level, m_floorDb, m_ceilingDb));
        m_outputValues.SetValue(4 * c + 2, ToDb(p.maximum, m_floorDb, m_maxCeilingDb));
        m_outputValues.SetValue(4 * c + 3, p.clipped ? 1.0 : 0.0);
    }
}

const Velk::Containers::IConstValueVector<double>& CPeakMeter::GetOutputParamsValues() const
{
    return m_outputParams.GetCount() > 0 ? m_outputValues : CBaseCoreDSPFilter::GetOutputParamsValues();
}

const Velk::Containers::IConstValueVector<double>& CPeakMeter::GetPrivateOutputParamsValues() const
{
    return m_privateOutputParams.GetCount() > 0 ? m_outputValues : CBaseCoreDSPFilter::GetPrivateOutputParamsValues();
}

int32_t CPeakMeter::GetTailLength() const
{
    const double range = std::fabs(m_ceilingDb - m_floorDb);
    const int64_t holdPart =
        (m_hold.releaseLength != 0 ? int64_t(range * 0.05 * m_hold.releaseLength) : 0) + m_hold.holdLength;
    const int64_t peakPart =
        (m_peak.releaseLength != 0 ? int64_t(std::fabs(m_ceilingDb - m_floorDb + 10.0) * 0.05 * m_peak.releaseLength)
                                   : 0) +
        m_peak.holdLength;
    const int64_t cap = int64_t(m_sampleRate * 10.0);
    return int32_t(std::min(std::max(peakPart, holdPart), cap));
}

} // namespace Velk::Audio::DSP::Filters
