// One whole public address and location lookup against loopback services that each take
// 100 ms: the services asked together (as the program does) against one after another.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/monitoring/public_location.h"
#include "fakes/loopback_https_adaptor.h"
#include "helpers/loopback_location_services.h"
#include "platform/platform.h"

namespace {

using tovrin::testing::LoopbackHttpServer;
using tovrin::testing::ReceivedRequest;
using tovrin::testing::Reply;

// The wait every reply carries, so the "together" run should take about one delay per round of
// requests and the sequential run about one per request.
constexpr int SERVICE_DELAY_MS = 100;

// The same requests, each waited for before the next one goes out.
class OneAfterAnother final : public tovrin::HttpClient {
public:
    // Holds a reference only: the wrapped client must outlive this object.
    explicit OneAfterAnother(tovrin::HttpClient& inner) : inner_(inner) {}
    tovrin::HttpResponse fetch(const tovrin::HttpRequest& r) override { return inner_.fetch(r); }
    // Each fetch returns before the next starts, so the elapsed time is the sum of the delays
    // instead of their maximum.
    std::vector<tovrin::HttpResponse> fetch_all(const std::vector<tovrin::HttpRequest>& rs) override {
        std::vector<tovrin::HttpResponse> out;
        for (const auto& r : rs) out.push_back(inner_.fetch(r));
        return out;
    }

private:
    tovrin::HttpClient& inner_;
};

// Every path gets the location body by default. Paths starting with /a1/, /a2/ and /a3/ instead
// get an address as JSON, as a bare line and as key=value lines.
Reply answer(const ReceivedRequest& r) {
    const std::string& p = r.target;
    Reply reply{200, {}, R"({"city":"Paris","region":"IDF","country":"France","loc":"48.85,2.35"})"};
    // rfind with start 0 is a prefix test: it can only match at position 0.
    if (p.rfind("/a1/", 0) == 0) reply.body = R"({"ip":"8.8.4.4"})";
    if (p.rfind("/a2/", 0) == 0) reply.body = "8.8.4.4\n";
    if (p.rfind("/a3/", 0) == 0) reply.body = "fl=x\nip=8.8.4.4\n";
    reply.delay_ms = SERVICE_DELAY_MS;
    return reply;
}

void run_lookup(benchmark::State& state, bool together) {
    LoopbackHttpServer server(answer);
    // The real platform client goes through the loopback adaptor, so the lookup travels the same
    // network code as in the program.
    tovrin::testing::LoopbackHttpsAdaptor loopback(tovrin::platform::make_http_client());
    OneAfterAnother sequential(loopback);
    // The same loopback client serves both modes; only whether fetch_all is left to it or made
    // sequential changes.
    tovrin::HttpClient& http = together ? static_cast<tovrin::HttpClient&>(loopback) : sequential;
    const auto settings = tovrin::testing::loopback_location_settings(server);
    for (auto _ : state) {
        const auto lookup = tovrin::fetch_public_location_data(http, settings, tovrin::LocationJson(), 100, true);
        // A lookup that does not report ok means the services were not reached as planned, so the
        // timing is marked as failed.
        if (lookup.result["ok"] != true) state.SkipWithError("lookup failed");
        benchmark::DoNotOptimize(lookup);
    }
    state.counters["service_delay_ms"] = SERVICE_DELAY_MS;
}

void BM_LookupServicesTogether(benchmark::State& state) { run_lookup(state, true); }
void BM_LookupServicesOneAfterAnother(benchmark::State& state) { run_lookup(state, false); }

// Fixed small iteration counts because each round waits on real delays, the sequential one several
// of them; wall-clock time is used because the time is spent waiting, not computing.
BENCHMARK(BM_LookupServicesTogether)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LookupServicesOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
