// Stand-in for macOS `osascript -e <statement>...`: understands the statements the installer
// sends, parsed as AppleScript is (string literals with their escapes), and nothing else.
//   if application "<N>" is running then tell application "<N>" to quit
//   tell application "System Events" to get the name of every login item whose name is "<N>"
//   tell application "System Events" / if not (exists login item "<N>") then / make login item
//     at end with properties {name:"<N>", path:"<P>", hidden:false} / end if / end tell
//   do shell script "<command>" [with administrator privileges]   (run by /bin/sh, unprivileged)
// Login items are kept in "login-items.json" of the state folder.

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "support/stand_in.h"

extern char** environ;

namespace {

struct Token {
  enum Kind { Word, Text, Symbol, Newline } kind;
  std::string value;
};

[[noreturn]] void syntax_error(const std::string& why) {
  standin::quit_with("osascript", "syntax error: " + why + " (-2741)");
}

std::vector<Token> tokenize(const std::string& source) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < source.size();) {
    const char c = source[i];
    if (c == '\n' || c == '\r') {
      if (!tokens.empty() && tokens.back().kind != Token::Newline)
        tokens.push_back({Token::Newline, ""});
      ++i;
    } else if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '"') {
      std::string text;
      ++i;
      for (;;) {
        if (i >= source.size()) syntax_error("Expected \"\"\" but found end of script.");
        char d = source[i++];
        if (d == '"') break;
        if (d == '\\') {
          if (i >= source.size()) syntax_error("Expected \"\"\" but found end of script.");
          char e = source[i++];
          text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        } else {
          text += d;
        }
      }
      tokens.push_back({Token::Text, text});
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::string word;
      while (i < source.size() &&
             (std::isalnum(static_cast<unsigned char>(source[i])) || source[i] == '_')) {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(source[i++])));
      }
      tokens.push_back({Token::Word, word});
    } else if (std::string_view("{}():,&").find(c) != std::string_view::npos) {
      tokens.push_back({Token::Symbol, std::string(1, c)});
      ++i;
    } else {
      syntax_error(std::string("A unknown token can't go here: ") + c);
    }
  }
  while (!tokens.empty() && tokens.back().kind == Token::Newline) tokens.pop_back();
  return tokens;
}

// Matches the tokens against a shape: words and symbols as written, "$" for any string literal
// (collected in order), "\n" for a line break, "@<text>" for that exact string literal.
std::optional<std::vector<std::string>> match(const std::vector<Token>& tokens,
                                              const std::vector<std::string>& shape) {
  if (tokens.size() != shape.size()) return std::nullopt;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const Token& token = tokens[i];
    const std::string& want = shape[i];
    if (want == "$") {
      if (token.kind != Token::Text) return std::nullopt;
      texts.push_back(token.value);
    } else if (want == "\n") {
      if (token.kind != Token::Newline) return std::nullopt;
    } else if (want.starts_with("@")) {
      if (token.kind != Token::Text || token.value != want.substr(1)) return std::nullopt;
    } else if (token.kind == Token::Text || token.kind == Token::Newline || token.value != want) {
      return std::nullopt;
    }
  }
  return texts;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  for (char c : line) {
    if (c == ' ') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::vector<std::string> kQuit =
    words("if application $ is running then tell application $ to quit");
const std::vector<std::string> kQuery =
    words("tell application @System_Events to get the name of every login item whose name is $");
const std::vector<std::string> kRegister = concat(
    {words("tell application @System_Events"),
     {"\n"},
     words("if not ( exists login item $ ) then"),
     {"\n"},
     words("make login item at end with properties { name : $ , path : $ , hidden : false }"),
     {"\n"},
     words("end if"),
     {"\n"},
     words("end tell")});
const std::vector<std::string> kShell = words("do shell script $");
const std::vector<std::string> kShellAsAdministrator =
    words("do shell script $ with administrator privileges");

// "@System_Events" stands for the literal "System Events" (shapes are split at blanks).
std::vector<std::string> with_blanks(std::vector<std::string> shape) {
  for (auto& piece : shape) {
    if (piece.starts_with("@")) {
      for (char& c : piece) c = c == '_' ? ' ' : c;
    }
  }
  return shape;
}

int run_shell(const std::string& command) {
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    standin::quit_with("osascript", "execution error: cannot start /bin/sh (-10004)");
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

int main(int argc, char** argv) {
  standin::Call call("osascript", argc, argv);
  std::string source;
  const auto& args = call.arguments();
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "-e" || i + 1 >= args.size())
      standin::quit_with("osascript", "usage: osascript -e <statement>...");
    if (!source.empty()) source += '\n';
    source += args[++i];
  }
  const std::vector<Token> tokens = tokenize(source);

  if (auto texts = match(tokens, kQuit); texts && (*texts)[0] == (*texts)[1]) {
    call.honour_failure_switch("quit");
    return 0;
  }
  if (auto texts = match(tokens, with_blanks(kQuery))) {
    call.honour_failure_switch("login-items-query");
    std::string listed;
    for (const auto& item : call.read("login-items.json", nlohmann::json::array())) {
      if (item.value("name", "") != (*texts)[0]) continue;
      if (!listed.empty()) listed += ", ";
      listed += item.value("name", "");
    }
    std::printf("%s\n", listed.c_str());
    return 0;
  }
  if (auto texts = match(tokens, with_blanks(kRegister)); texts && (*texts)[0] == (*texts)[1]) {
    call.honour_failure_switch("login-items-register");
    nlohmann::json items = call.read("login-items.json", nlohmann::json::array());
    for (const auto& item : items) {
      if (item.value("name", "") == (*texts)[0]) return 0;
    }
    items.push_back({{"name", (*texts)[1]}, {"path", (*texts)[2]}, {"hidden", false}});
    call.write("login-items.json", items);
    return 0;
  }
  std::optional<std::vector<std::string>> shell = match(tokens, kShellAsAdministrator);
  if (!shell) shell = match(tokens, kShell);
  if (shell) {
    call.honour_failure_switch("shell");
    const int status = run_shell((*shell)[0]);
    if (status != 0) {
      standin::quit_with("osascript", "execution error: the shell command failed (" +
                                          std::to_string(status) + ")");
    }
    return 0;
  }
  syntax_error("the statement is not one this stand-in knows");
}
