// Code highlighting for the answer view; runs inside QJSEngine, one call at a time.
import './engine-prelude.js';
import hljs from 'highlight.js/lib/common';

// The engine's RegExp with the u flag only matches at position 0.
for (const name of hljs.listLanguages()) {
    hljs.getLanguage(name).unicodeRegex = false;
}

// The highlighted HTML of the code, or null for a language this build does not know.
globalThis.tarnwickHighlight = function (code, language) {
    if (!hljs.getLanguage(language)) {
        return null;
    }
    return hljs.highlight(code, { language: language, ignoreIllegals: true }).value;
};
