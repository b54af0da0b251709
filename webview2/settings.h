#pragma once
// What the one WebView2 environment is created with: its user data folder,
// its UI language and its browser arguments, and the texts logged when a later
// window asks for arguments the running browser was started without.
//
// Any thread; pure functions.

#include <string>
#include <string_view>

namespace wisp::webview2 {

inline constexpr std::string_view kUserDataVariable = "WEBVIEW2_USER_DATA_FOLDER";
inline constexpr std::string_view kArgumentsVariable = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";

// Keeps hidden and occluded pages running at full speed.
inline constexpr std::string_view kUnthrottledArguments =
    "--disable-background-timer-throttling --disable-renderer-backgrounding "
    "--disable-backgrounding-occluded-windows";
inline constexpr std::string_view kAutoplayArgument = "--autoplay-policy=no-user-gesture-required";

inline constexpr std::string_view kThrottlingWarning =
    "wisp: ThrottlingOff of a page shown after the first one: WebView2's browser already runs without the "
    "arguments that keep hidden pages running; give the option to the first window or web view that shows a page";
inline constexpr std::string_view kAutoplayWarning =
    "wisp: AutoplayAllow of a page shown after the first one: WebView2's browser already runs without the "
    "argument that lets pages play sound without a user gesture; give the option to the first window or web view "
    "that shows a page";

// The application's name made safe as one folder name: every character below
// U+0020 and every one of < > : " / \ | ? * becomes "_"; an empty name is "Wisp".
std::string FolderName(std::string_view app_name);

// <local app data, or the temporary folder when that is empty>\<name>\WebView2.
std::string UserDataFolder(std::string_view local_app_data, std::string_view temp, std::string_view app_name);

// The folder WEBVIEW2_USER_DATA_FOLDER names, a relative one taken from the
// executable's folder; `folder` itself when the variable is empty.
std::string OverrideUserDataFolder(std::string_view folder, std::string_view variable, std::string_view exe_folder);

// `arguments` followed by WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS's value.
std::string AppendArguments(std::string_view arguments, std::string_view variable);

// The browser arguments for a first window's options, joined by spaces.
std::string BrowserArguments(bool unthrottled, bool autoplay);

// The browser's UI language for a language tag. Chromium knows Chinese only as
// zh-CN, zh-TW, zh-HK and zh-MO, so script subtags are mapped to a region;
// every other tag is passed as it is.
std::string ChromiumLanguage(std::string_view tag);

}  // namespace wisp::webview2
