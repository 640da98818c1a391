// Runs the same queries through libmeshquery, Embree and CGAL and records their timings,
// build costs and answers for run_bench.py, which generates the inputs and prints the table.
//
// Usage: meshquery_bench <manifest.json> <results.json>
#include "bench_common.h"
#include "cgal_peer.h"
#include "embree_peer.h"

#include <meshquery/meshquery.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>

namespace mqbench
{
namespace
{

using nlohmann::json;

struct Run
{
    std::string workload;
    std::string engine;
    int threads = 1;
    std::vector<double> seconds;
    std::vector<double> cpu_seconds;
    int return_value = 0;
};

bool load_mesh(const json& entry, Mesh& mesh, std::string& error)
{
    const std::string dir = entry.at("dir").get<std::string>();
    mesh.name = entry.at("name").get<std::string>();
    if (!read_array(dir + "/triangles.f64", mesh.triangles, error) ||
        !read_array(dir + "/node_min.f64", mesh.node_min, error) ||
        !read_array(dir + "/node_max.f64", mesh.node_max, error) ||
        !read_array(dir + "/nodes.i32", mesh.nodes, error) ||
        !read_array(dir + "/triangle_ids.i32", mesh.triangle_ids, error))
    {
        return false;
    }
    if (entry.value("closed", false))
    {
        return read_array(dir + "/vertices.f64", mesh.vertices, error) &&
               read_array(dir + "/faces.i32", mesh.faces, error);
    }
    return true;
}

bool load_workload(const json& entry, Workload& work, std::string& error)
{
    const std::string dir = entry.at("dir").get<std::string>();
    work.name = entry.at("name").get<std::string>();
    work.mesh = entry.at("mesh").get<std::string>();
    work.kind = entry.at("kind").get<std::string>();
    work.mode = entry.at("mode").get<int>();
    work.count = entry.at("count").get<int>();
    work.epsilon = entry.at("epsilon").get<double>();
    if (!read_array(dir + "/points.f64", work.points, error))
    {
        return false;
    }
    if ((work.kind == "ray" || work.kind == "segment") && !read_array(dir + "/aux.f64", work.aux, error))
    {
        return false;
    }
    if (work.kind == "ray" && !read_array(dir + "/max_distances.f64", work.max_distances, error))
    {
        return false;
    }
    if (work.points.size() != 3 * static_cast<size_t>(work.count))
    {
        error = work.name + ": points do not match the query count";
        return false;
    }
    return true;
}

int run_ours(const Mesh& mesh, const Workload& work, int threads, Answers& out)
{
    return mi_cpu_query(work.mode, mesh.triangles.data(), mesh.node_min.data(), mesh.node_max.data(),
                        mesh.nodes.data(), mesh.triangle_ids.data(), static_cast<int>(mesh.triangle_count()),
                        work.points.data(), work.aux.empty() ? nullptr : work.aux.data(),
                        work.max_distances.empty() ? nullptr : work.max_distances.data(), work.count,
                        work.epsilon, threads, out.distances.data(), out.indices.data());
}

json cost_json(const BuildCost& cost)
{
    return {{"seconds", cost.seconds}, {"peak_mb", cost.peak_mb}, {"retained_mb", cost.retained_mb}};
}

std::string file_stem(const std::string& workload)
{
    std::string stem = workload;
    std::replace(stem.begin(), stem.end(), '/', '.');
    return stem;
}

bool save_answers(const std::string& dir, const std::string& workload, const std::string& engine,
                  const Answers& answers, std::string& error)
{
    const std::string prefix = dir + "/" + file_stem(workload) + "." + engine;
    return write_array(prefix + ".dist.f64", answers.distances, error) &&
           write_array(prefix + ".idx.i64", answers.indices, error);
}

size_t count_differences(const Answers& a, const Answers& b)
{
    size_t differences = 0;
    for (size_t i = 0; i < a.distances.size(); ++i)
    {
        const bool same_distance =
            a.distances[i] == b.distances[i] || (std::isnan(a.distances[i]) && std::isnan(b.distances[i]));
        differences += (same_distance && a.indices[i] == b.indices[i]) ? 0 : 1;
    }
    return differences;
}

int run(const std::string& manifest_path, const std::string& results_path)
{
    std::ifstream manifest_file(manifest_path);
    if (!manifest_file)
    {
        std::fprintf(stderr, "cannot open %s\n", manifest_path.c_str());
        return 1;
    }
    const json manifest = json::parse(manifest_file, nullptr, false);
    if (manifest.is_discarded())
    {
        std::fprintf(stderr, "%s is not valid JSON\n", manifest_path.c_str());
        return 1;
    }
    const std::string out_dir = manifest.at("output_dir").get<std::string>();
    const std::vector<int> thread_counts = manifest.at("threads").get<std::vector<int>>();
    const int repeats = std::max(1, manifest.at("repeats").get<int>());
    const int max_threads = *std::max_element(thread_counts.begin(), thread_counts.end());

    json results;
    results["meshes"] = json::object();
    results["runs"] = json::array();
    results["thread_identity"] = json::object();
    std::string error;

    for (const json& mesh_entry : manifest.at("meshes"))
    {
        Mesh mesh;
        if (!load_mesh(mesh_entry, mesh, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "[bench] %s: %lld triangles, building peers\n", mesh.name.c_str(),
                     static_cast<long long>(mesh.triangle_count()));
        json& builds = results["meshes"][mesh.name];

        EmbreePeer embree;
        BuildCost cost;
        for (int threads : thread_counts)
        {
            if (!embree.build(mesh, threads, cost, error))
            {
                std::fprintf(stderr, "%s: %s\n", mesh.name.c_str(), error.c_str());
                return 1;
            }
            builds["embree_" + std::to_string(threads) + "t"] = cost_json(cost);
        }
        CgalPeer cgal;
        if (!cgal.build_tree(mesh, cost, error))
        {
            std::fprintf(stderr, "%s: %s\n", mesh.name.c_str(), error.c_str());
            return 1;
        }
        builds["cgal_tree"] = cost_json(cost);
        if (mesh.closed())
        {
            if (!cgal.build_inside(mesh, cost, error))
            {
                std::fprintf(stderr, "%s: %s\n", mesh.name.c_str(), error.c_str());
                return 1;
            }
            builds["cgal_inside"] = cost_json(cost);
        }

        for (const json& work_entry : manifest.at("workloads"))
        {
            if (work_entry.at("mesh").get<std::string>() != mesh.name)
            {
                continue;
            }
            Workload work;
            if (!load_workload(work_entry, work, error))
            {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            std::fprintf(stderr, "[bench] %s: %d queries\n", work.name.c_str(), work.count);

            // The engines that answer this kind of query, each as a call that fills answers.
            std::map<std::string, std::function<void(int, Answers&)>> engines;
            std::map<std::string, int> last_return;
            engines["ours"] = [&](int threads, Answers& out)
            { last_return["ours"] = run_ours(mesh, work, threads, out); };
            if (work.kind == "closest")
            {
                engines["embree"] = [&](int threads, Answers& out) { embree.closest(work, threads, out); };
                engines["cgal"] = [&](int threads, Answers& out) { cgal.closest(work, threads, out); };
            }
            else if (work.kind == "ray")
            {
                const bool coherent = work.name.ends_with("/ray_camera");
                engines["embree"] = [&, coherent](int threads, Answers& out)
                { embree.rays(work, threads, coherent, out); };
                engines["cgal"] = [&](int threads, Answers& out) { cgal.rays(work, threads, out); };
            }
            else if (work.kind == "inside" && mesh.closed())
            {
                engines["embree"] = [&](int threads, Answers& out) { embree.inside(work, threads, out); };
                engines["cgal"] = [&](int threads, Answers& out) { cgal.inside(work, threads, out); };
            }

            std::map<std::string, Answers> answers;
            std::map<int, Answers> ours_by_threads;
            for (int threads : thread_counts)
            {
                std::map<std::string, Run> runs;
                // Repeats interleave the engines so that a burst of load on the machine
                // falls on all of them rather than on one.
                for (int r = 0; r < repeats; ++r)
                {
                    for (auto& [engine, call] : engines)
                    {
                        Answers& out = answers[engine];
                        out.resize(work.count);
                        const double cpu_start = process_cpu_seconds();
                        const auto start = std::chrono::steady_clock::now();
                        call(threads, out);
                        const double seconds = seconds_between(start, std::chrono::steady_clock::now());
                        const double cpu_seconds = process_cpu_seconds() - cpu_start;
                        Run& record = runs[engine];
                        record.workload = work.name;
                        record.engine = engine;
                        record.threads = threads;
                        record.seconds.push_back(seconds);
                        record.cpu_seconds.push_back(cpu_seconds);
                        record.return_value = last_return[engine];
                    }
                }
                ours_by_threads[threads] = answers["ours"];
                for (auto& [engine, record] : runs)
                {
                    results["runs"].push_back({{"workload", record.workload},
                                               {"engine", record.engine},
                                               {"threads", record.threads},
                                               {"count", work.count},
                                               {"seconds", record.seconds},
                                               {"cpu_seconds", record.cpu_seconds},
                                               {"return_value", record.return_value}});
                }
            }
            if (work.kind == "segment")
            {
                Answers& crossings = answers["cgal_cross"];
                crossings.resize(work.count);
                cgal.segment_crossings(work, max_threads, crossings);
            }
            size_t differing = 0;
            for (const auto& [threads, ours] : ours_by_threads)
            {
                differing += count_differences(ours, ours_by_threads.begin()->second);
            }
            results["thread_identity"][work.name] = differing;
            for (const auto& [engine, out] : answers)
            {
                if (!save_answers(out_dir, work.name, engine, out, error))
                {
                    std::fprintf(stderr, "%s\n", error.c_str());
                    return 1;
                }
            }
        }
    }

    std::ofstream results_file(results_path);
    results_file << results.dump(1) << "\n";
    if (!results_file)
    {
        std::fprintf(stderr, "cannot write %s\n", results_path.c_str());
        return 1;
    }
    return 0;
}

} // namespace
} // namespace mqbench

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <manifest.json> <results.json>\n", argv[0]);
        return 2;
    }
    try
    {
        return mqbench::run(argv[1], argv[2]);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "meshquery_bench: %s\n", e.what());
        return 1;
    }
}
