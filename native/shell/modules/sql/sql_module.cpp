#include "sql_module.h"

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

#include "database.h"
#include "shell/core/app.h"
#include "shell/core/args.h"
#include "shell/core/log.h"
#include "shell/core/worker_pool.h"
#include "shell/scope/checks.h"

namespace shell::modules {

namespace {

constexpr std::string_view kPrefix = "sqlite:";

// Connections are a page's own: one window document's transaction never
// takes in another's statements, and when the document ends (reloaded, or
// its page process died) its connections close, which rolls back whatever
// it left open, so the lock it held goes with it.
class Connections {
 public:
  Connections(std::filesystem::path dir, std::size_t max_per_page, SaveFolder save_folder)
      : dir_(std::move(dir)), max_per_page_(max_per_page), save_folder_(std::move(save_folder)) {}

  void set_app(shell::App* app) { app_ = app; }

  void load(const Page& page, const std::string& db) {
    std::lock_guard lock(mutex_);
    if (ended_) throw SqlError("database " + db + " not loaded: the program is ending");
    if (open_.count({page, db})) return;
    std::string file = database_file(dir_, db);
    std::size_t held = 0;
    for (const auto& [key, open] : open_) held += key.page == page;
    if (held >= max_per_page_)
      throw SqlError("database " + db + " not loaded: this page holds " + std::to_string(held) +
                     " open databases, the most a page may hold; close one first");
    if (on_disk(file)) {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
      // A file the page asked for is its own to set aside, even when it
      // could not be opened (a folder in its place, a file that is no database).
      auto& tried = tried_[page];
      if (tried.size() < max_per_page_) tried.insert(file);
    }
    open_.emplace(Key{page, db}, Open{file, std::make_shared<Database>(file), identity(file)});
  }

  std::shared_ptr<Database> get(const Page& page, const std::string& db) {
    std::lock_guard lock(mutex_);
    auto it = open_.find({page, db});
    if (it == open_.end()) throw SqlError("database " + db + " not loaded");
    return it->second.database;
  }

  // The checkpoint a statement made due runs on a worker of its own, after
  // the statement's answer; a connection closed before it starts is let be.
  void checkpoint_when_due(const std::shared_ptr<Database>& database) {
    if (!app_ || !database->claim_checkpoint()) return;
    app_->pool().spawn([weak = std::weak_ptr<Database>(database)] {
      if (auto open = weak.lock()) open->checkpoint();
    });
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
    auto gone = [&](const Page& p) { return p.window == window && p.number <= page; };
    std::erase_if(open_, [&](const auto& e) { return gone(e.first.page); });
    std::erase_if(tried_, [&](const auto& e) { return gone(e.first); });
  }

  // Moves the file of `db` aside once its check says so, closing every
  // page's connection to it; answers where it was kept.
  std::string set_aside(const Page& page, const std::string& db, bool foreign) {
    std::string file = database_file(dir_, db);
    if (!on_disk(file)) throw SqlError("database " + db + " is not a file that can be set aside");
    std::vector<std::string> folders{dir_.string()};
    if (auto saved = save_folder_ ? save_folder_() : std::nullopt; saved && !saved->empty())
      folders.push_back(saved->lexically_normal().string());
    if (!shell::scope::check_real_path_inside(folders, file).ok()) {
      std::string where = "the data folder " + dir_.string();
      if (folders.size() > 1) where += " and the history's folder " + folders[1];
      throw SqlError("database " + db + " lies outside " + where + ": only the program's own files can be set aside");
    }
    // Two statements that failed at once on a damaged file both ask; the
    // second must find the new file healthy, not move it as well.
    std::lock_guard one_at_a_time(aside_mutex_);
    std::optional<FileId> opened;
    {
      std::lock_guard lock(mutex_);
      bool own = false;
      for (const auto& [key, open] : open_)
        if (key.page == page && open.file == file) {
          own = true;
          opened = open.id;
        }
      if (auto it = tried_.find(page); it != tried_.end() && it->second.count(file)) own = true;
      if (!own)
        throw SqlError("database " + db + " was not opened by this page: a page sets aside only its own database");
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    auto status = fs::symlink_status(file, ec);
    if (status.type() == fs::file_type::not_found) throw SqlError("cannot set " + file + " aside: there is no such file");
    if (status.type() == fs::file_type::regular) {
      if (foreign) {
        if (!opened || *opened != identity(file))
          throw SqlError("cannot set " + file + " aside: it is not the file this page has open");
      } else if (auto check = check_database_file(file); !check.damaged) {
        throw SqlError("database " + db + " is not damaged: every row of " + file + " can be read, so it stays");
      }
    }
    {
      std::lock_guard lock(mutex_);
      std::erase_if(open_, [&](const auto& e) { return e.second.file == file; });
    }
    std::string kept = set_aside_database_file(file);
    if (app_) app_->emit(kSetAsideEvent, {{"file", file}, {"keptAt", kept}});
    return kept;
  }

  // The process ends: no connection opens any more, and each open one is
  // closed once its statement has ended, all within one bound.
  void close_all() {
    std::vector<std::shared_ptr<Database>> closing;
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
      for (auto& [key, open] : open_) closing.push_back(open.database);
      open_.clear();
    }
    auto deadline = Database::Clock::now() + kStatementsEndWithin;
    std::size_t left_open = 0;
    for (auto& database : closing) left_open += !database->close(deadline, kInterruptedEndWithin);
    if (left_open > 0)
      shell::log_warn("sql", std::to_string(left_open) +
                                 " database connections were still busy at exit and were left open; their files keep what they committed");
  }

 private:
  // A statement the exit waits for: the history's inserts take milliseconds,
  // a lock another program holds fails at once once closing has begun.
  static constexpr auto kStatementsEndWithin = std::chrono::seconds(2);
  // An interrupted statement ends at its next step.
  static constexpr auto kInterruptedEndWithin = std::chrono::milliseconds(500);

  struct Key {
    Page page;
    std::string db;
    bool operator<(const Key& o) const { return std::tie(page, db) < std::tie(o.page, o.db); }
  };
  using FileId = std::pair<std::uintmax_t, std::uintmax_t>;  // device and inode
  struct Open {
    std::string file;
    std::shared_ptr<Database> database;
    std::optional<FileId> id;
  };
  static bool on_disk(const std::string& file) { return file != ":memory:" && file.rfind("file:", 0) != 0; }
  static std::optional<FileId> identity(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
  }
  std::filesystem::path dir_;
  std::size_t max_per_page_;
  SaveFolder save_folder_;
  shell::App* app_ = nullptr;
  std::mutex mutex_;
  std::mutex aside_mutex_;
  std::map<Key, Open> open_;
  std::map<Page, std::set<std::string>> tried_;
  bool ended_ = false;
};

Page page_of(shell::ArgReader& in) { return {in.call().window, in.call().origin.page}; }

// Absent or null binds nothing.
Json read_values(shell::ArgReader& in) {
  Json out = Json::array();
  in.read([&]() -> std::optional<std::string> {
    std::optional<Json> values;
    if (auto e = shell::read_optional_arg(in.call(), "values", values)) return e;
    if (!values) return std::nullopt;
    if (!values->is_array())
      return shell::args_error(in.call().command, "values", shell::type_mismatch_detail(*values, "a sequence"));
    out = std::move(*values);
    return std::nullopt;
  });
  return out;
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

Outcome execute(Connections& c, const Page& page, const std::string& db, const std::string& query,
                const Json& values) {
  auto database = c.get(page, db);
  auto r = database->execute(query, values);
  c.checkpoint_when_due(database);
  return Outcome::success(Json::array({r.rows_affected, r.last_insert_id}));
}

Outcome select(Connections& c, const Page& page, const std::string& db, const std::string& query,
               const Json& values) {
  return Outcome::success(c.get(page, db)->select(query, values));
}

Outcome close(shell::Invocation& call, Connections& c, const Page& page, const std::optional<std::string>& db,
              const std::optional<bool>& aside, const std::optional<bool>& foreign) {
  if (!aside.value_or(false)) return Outcome::success(c.close(page, db));
  if (!db) return Outcome::failure(shell::args_error(call.command, "db", "a database to set aside"));
  return Outcome::success(c.set_aside(page, *db, foreign.value_or(false)));
}

// The database's errors answer with their text, for every command alike.
template <class F>
auto answering_sql_errors(F body) {
  return [body = std::move(body)](auto&... values) -> Outcome {
    try {
      return body(values...);
    } catch (const SqlError& e) {
      return Outcome::failure(e.what());
    }
  };
}

}  // namespace

shell::Plugin sql_module(std::filesystem::path app_data_dir, SaveFolder save_folder) {
  return sql_module(std::move(app_data_dir), TERVOX_MAX_PAGE_DATABASES, std::move(save_folder));
}

shell::Plugin sql_module(std::filesystem::path app_data_dir, std::size_t max_open_per_page, SaveFolder save_folder) {
  auto connections = std::make_shared<Connections>(std::move(app_data_dir), max_open_per_page, std::move(save_folder));
  using shell::arg;
  using shell::optional_arg;
  using shell::reads;
  auto open = reads({}, [connections](shell::ArgReader&) -> Connections& { return *connections; });
  auto page = reads({}, page_of);
  auto db = arg<std::string>("db");
  auto query = arg<std::string>("query");
  auto values = reads({{"values", "array", true}}, read_values);
  std::vector<shell::Command> commands = {
      shell::task_command("load", answering_sql_errors(load), open, page, db),
      shell::task_command("execute", answering_sql_errors(execute), open, page, db, query, values),
      shell::task_command("select", answering_sql_errors(select), open, page, db, query, values),
      // Its body names the command in an error, so it takes the call too.
      {"close", shell::RunOn::Task,
       shell::takes(answering_sql_errors(close), open, page, optional_arg<std::string>("db"),
                    optional_arg<bool>("setAside"), optional_arg<bool>("foreign"))},
  };
  return shell::make_plugin("sql", std::move(commands), [connections](shell::App& app) {
    connections->set_app(&app);
    app.on_page_ended([connections](const std::string& window, std::uint64_t page) {
      connections->page_ended(window, page);
    });
    app.on_exit([connections] { connections->close_all(); });
    return std::string();
  });
}

}  // namespace shell::modules
