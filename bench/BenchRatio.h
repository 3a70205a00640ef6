#pragma once
// Side-by-side timing of a piece of work and its plain peer in one process: rounds that run the peer
// and then the work, and the median of each and of the per-round ratio, printed as one line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace benchratio {

struct Result {
    double work_ms;
    double peer_ms;
    double ratio;
};

// Makes the compiler treat the memory behind `p` as used, so that work writing only there stays.
inline void keep(const void* p) { asm volatile("" : : "g"(p) : "memory"); }

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// `prepare` (untimed) runs before each timed call of either side.
inline Result compare(const char* name, int rounds, const std::function<void()>& work,
                      const std::function<void()>& peer, const std::function<void()>& prepare = {})
{
    using clock = std::chrono::steady_clock;
    auto time = [&](const std::function<void()>& f) {
        if (prepare)
            prepare();
        const auto t0 = clock::now();
        f();
        return std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    };
    std::vector<double> w, p, r;
    for (int i = 0; i < rounds; ++i) {
        const double tp = time(peer);
        const double tw = time(work);
        w.push_back(tw);
        p.push_back(tp);
        r.push_back(tp > 0 ? tw / tp : 0.0);
    }
    const Result res{median(w), median(p), median(r)};
    std::printf("%-44s work %9.3f ms  peer %9.3f ms  ratio %6.2fx\n", name, res.work_ms, res.peer_ms, res.ratio);
    std::fflush(stdout);
    return res;
}

} // namespace benchratio
