#include "sql_module.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "database.h"
#include "shell/core/app.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

constexpr std::string_view kPrefix = "sqlite:";

// Connections are a page's own: one window document's transaction never
// takes in another's statements, and when the document ends (reloaded, or
// its page process died) its connections close, which rolls back whatever
// it left open, so the lock it held goes with it.
class Connections {
 public:
  explicit Connections(std::filesystem::path dir) : dir_(std::move(dir)) {}

  void load(const Page& page, const std::string& db) {
    std::lock_guard lock(mutex_);
    if (open_.count({page, db})) return;
    std::string file = database_file(dir_, db);
    if (on_disk(file)) {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    }
    open_.emplace(Key{page, db}, Open{file, std::make_shared<Database>(file)});
  }

  std::shared_ptr<Database> get(const Page& page, const std::string& db) {
    std::lock_guard lock(mutex_);
    auto it = open_.find({page, db});
    if (it == open_.end()) throw SqlError("database " + db + " not loaded");
    return it->second.database;
  }

  // A statement still running keeps its connection until it ends.
  bool close(const Page& page, const std::optional<std::string>& db) {
    std::lock_guard lock(mutex_);
    if (db) return open_.erase({page, *db}) > 0;
    std::erase_if(open_, [&](const auto& e) { return e.first.page == page; });
    return true;
  }

  // Every document of `window` up to `page` is gone.
  void page_ended(const std::string& window, std::uint64_t page) {
    std::lock_guard lock(mutex_);
    std::erase_if(open_, [&](const auto& e) { return e.first.page.window == window && e.first.page.number <= page; });
  }

  // Closes every page's connection to the file of `db` and moves it aside.
  std::string set_aside(const std::string& db) {
    std::lock_guard lock(mutex_);
    std::string file = database_file(dir_, db);
    if (!on_disk(file)) throw SqlError("database " + db + " is not a file that can be set aside");
    std::erase_if(open_, [&](const auto& e) { return e.second.file == file; });
    return set_aside_database_file(file);
  }

 private:
  struct Key {
    Page page;
    std::string db;
    bool operator<(const Key& o) const { return std::tie(page, db) < std::tie(o.page, o.db); }
  };
  struct Open {
    std::string file;
    std::shared_ptr<Database> database;
  };
  static bool on_disk(const std::string& file) { return file != ":memory:" && file.rfind("file:", 0) != 0; }

  std::filesystem::path dir_;
  std::mutex mutex_;
  std::map<Key, Open> open_;
};

struct Statement {
  std::string db, query;
  Json values = Json::array();
};

Page page_of(const shell::Invocation& call) { return {call.window, call.origin.page}; }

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

std::string set_aside_database_file(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string kept = file + ".damaged";
  for (int n = 2; fs::symlink_status(kept, ec).type() != fs::file_type::not_found; ++n)
    kept = file + ".damaged-" + std::to_string(n);
  fs::rename(file, kept, ec);
  if (ec) throw SqlError("cannot set " + file + " aside: " + ec.message());
  // The log of unwritten pages belongs to the damaged file; the shared-memory
  // index is rebuilt from it by whoever opens that file.
  fs::rename(file + "-wal", kept + "-wal", ec);
  fs::remove(file + "-shm", ec);
  return kept;
}

std::string database_file(const std::filesystem::path& app_data_dir, const std::string& db) {
  if (db.rfind(kPrefix, 0) != 0) throw SqlError("database " + db + " must start with \"sqlite:\"");
  std::string rest = db.substr(kPrefix.size());
  if (rest.empty()) throw SqlError("database " + db + " names no file");
  if (rest == ":memory:" || rest.rfind("file:", 0) == 0) return rest;
  std::filesystem::path p(rest);
  return (p.is_absolute() ? p : app_data_dir / p).lexically_normal().string();
}

namespace {

using shell::Outcome;

// The command bodies, on typed arguments already taken from the call.

Outcome load(Connections& c, const Page& page, const std::string& db) {
  c.load(page, db);
  return Outcome::success(db);
}

Outcome execute(Connections& c, const Page& page, const Statement& s) {
  auto r = c.get(page, s.db)->execute(s.query, s.values);
  return Outcome::success(Json::array({r.rows_affected, r.last_insert_id}));
}

Outcome select(Connections& c, const Page& page, const Statement& s) {
  return Outcome::success(c.get(page, s.db)->select(s.query, s.values));
}

Outcome close(Connections& c, const Page& page, const std::optional<std::string>& db) {
  return Outcome::success(c.close(page, db));
}

Outcome set_aside(Connections& c, const std::string& db) { return Outcome::success(c.set_aside(db)); }

// A command whose body reads its arguments and runs; the database's errors
// answer with their text, for every command alike.
template <class F>
shell::Command command(const char* name, std::shared_ptr<Connections> connections, F body) {
  return {name, shell::RunOn::Task, [connections = std::move(connections), body](shell::Invocation& call) {
            try {
              return body(call, *connections);
            } catch (const SqlError& e) {
              return Outcome::failure(e.what());
            }
          }};
}

Outcome load_command(shell::Invocation& call, Connections& c) {
  std::string db;
  if (auto e = shell::read_arg(call, "db", db)) return Outcome::failure(*e);
  return load(c, page_of(call), db);
}

template <Outcome (*Run)(Connections&, const Page&, const Statement&)>
Outcome statement_command(shell::Invocation& call, Connections& c) {
  Statement s;
  if (auto e = read_statement(call, s)) return Outcome::failure(*e);
  return Run(c, page_of(call), s);
}

Outcome close_command(shell::Invocation& call, Connections& c) {
  std::optional<std::string> db;
  std::optional<bool> aside;
  if (auto e = shell::read_optional_arg(call, "db", db)) return Outcome::failure(*e);
  if (auto e = shell::read_optional_arg(call, "setAside", aside)) return Outcome::failure(*e);
  if (!aside.value_or(false)) return close(c, page_of(call), db);
  if (!db) return Outcome::failure(shell::args_error(call.command, "db", "a database to set aside"));
  return set_aside(c, *db);
}

}  // namespace

shell::Plugin sql_module(std::filesystem::path app_data_dir) {
  auto connections = std::make_shared<Connections>(std::move(app_data_dir));
  std::vector<shell::Command> commands = {
      command("load", connections, load_command),
      command("execute", connections, statement_command<execute>),
      command("select", connections, statement_command<select>),
      command("close", connections, close_command),
  };
  return shell::make_plugin("sql", std::move(commands), [connections](shell::App& app) {
    app.on_page_ended([connections](const std::string& window, std::uint64_t page) {
      connections->page_ended(window, page);
    });
    return std::string();
  });
}

}  // namespace shell::modules
