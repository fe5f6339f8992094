#include "sql_module.h"

#include <map>
#include <memory>
#include <mutex>

#include "database.h"
#include "shell/core/args.h"
#include "shell/core/stage_stamps.h"

namespace shell::modules {

namespace {

constexpr std::string_view kPrefix = "sqlite:";

class Connections {
 public:
  explicit Connections(std::filesystem::path dir) : dir_(std::move(dir)) {}

  void load(const std::string& db) {
    std::lock_guard lock(mutex_);
    if (open_.count(db)) return;
    std::string file = database_file(dir_, db);
    if (file != ":memory:" && file.rfind("file:", 0) != 0) {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    }
    open_.emplace(db, std::make_shared<Database>(file));
  }

  std::shared_ptr<Database> get(const std::string& db) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(db);
    if (it == open_.end()) throw SqlError("database " + db + " not loaded");
    return it->second;
  }

  // A statement still running keeps its connection until it ends.
  bool close(const std::optional<std::string>& db) {
    std::lock_guard lock(mutex_);
    if (!db) {
      open_.clear();
      return true;
    }
    return open_.erase(*db) > 0;
  }

 private:
  std::filesystem::path dir_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Database>> open_;
};

struct Statement {
  std::string db, query;
  Json values = Json::array();
};

std::optional<std::string> read_statement(const shell::Invocation& call, Statement& s) {
  if (auto e = shell::read_arg(call, "db", s.db)) return e;
  if (auto e = shell::read_arg(call, "query", s.query)) return e;
  std::optional<Json> values;
  if (auto e = shell::read_optional_arg(call, "values", values)) return e;
  if (values) {
    if (!values->is_array())
      return shell::args_error(call.command, "values", shell::type_mismatch_detail(*values, "a sequence"));
    s.values = std::move(*values);
  }
  return std::nullopt;
}

}  // namespace

std::string database_file(const std::filesystem::path& app_data_dir, const std::string& db) {
  if (db.rfind(kPrefix, 0) != 0) throw SqlError("database " + db + " must start with \"sqlite:\"");
  std::string rest = db.substr(kPrefix.size());
  if (rest.empty()) throw SqlError("database " + db + " names no file");
  if (rest == ":memory:" || rest.rfind("file:", 0) == 0) return rest;
  std::filesystem::path p(rest);
  return (p.is_absolute() ? p : app_data_dir / p).lexically_normal().string();
}

shell::Plugin sql_module(std::filesystem::path app_data_dir) {
  auto connections = std::make_shared<Connections>(std::move(app_data_dir));
  std::vector<shell::Command> commands = {
      {"load", shell::RunOn::Task,
       [connections](shell::Invocation& call) {
         std::string db;
         if (auto e = shell::read_arg(call, "db", db)) return shell::Outcome::failure(*e);
         try {
           connections->load(db);
         } catch (const SqlError& e) {
           return shell::Outcome::failure(e.what());
         }
         return shell::Outcome::success(db);
       }},
      {"execute", shell::RunOn::Task,
       [connections](shell::Invocation& call) {
         Statement s;
         if (auto e = read_statement(call, s)) return shell::Outcome::failure(*e);
         try {
           const bool stamps = shell::stage_stamps_enabled();
           const double started = stamps ? shell::wall_ms() : 0;
           auto r = connections->get(s.db)->execute(s.query, s.values);
           Json answer = Json::array({r.rows_affected, r.last_insert_id});
           // The test program's bench: when the call arrived, its worker began, the commit ended.
           if (stamps) answer.push_back({{"arrived", call.origin.arrived_ms}, {"started", started}, {"done", shell::wall_ms()}});
           return shell::Outcome::success(std::move(answer));
         } catch (const SqlError& e) {
           return shell::Outcome::failure(e.what());
         }
       }},
      {"select", shell::RunOn::Task,
       [connections](shell::Invocation& call) {
         Statement s;
         if (auto e = read_statement(call, s)) return shell::Outcome::failure(*e);
         try {
           return shell::Outcome::success(connections->get(s.db)->select(s.query, s.values));
         } catch (const SqlError& e) {
           return shell::Outcome::failure(e.what());
         }
       }},
      {"close", shell::RunOn::Task,
       [connections](shell::Invocation& call) {
         std::optional<std::string> db;
         if (auto e = shell::read_optional_arg(call, "db", db)) return shell::Outcome::failure(*e);
         return shell::Outcome::success(connections->close(db));
       }},
  };
  return shell::make_plugin("sql", std::move(commands));
}

}  // namespace shell::modules
