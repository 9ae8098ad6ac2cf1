// Code highlighting for the answer view; runs inside QJSEngine, one call at a time.
import './engine-prelude.js';
import hljs from 'highlight.js/lib/common';

// The engine's RegExp with the u flag only matches at position 0.
for (const name of hljs.listLanguages()) {
    hljs.getLanguage(name).unicodeRegex = false;
}

// What the last call left open, for a call that goes on from it.
let continuation;

// The highlighted HTML of the code, or null for a language this build does not know. Long code
// comes in pieces, each ending after a line feed; `continues` says that a piece goes on from where
// the one before ended, so that the time grows with the length, not its square.
globalThis.tarnwickHighlight = function (code, language, continues) {
    if (!hljs.getLanguage(language)) {
        return null;
    }
    const piece = hljs.highlightContinuing(language, code, true, continues ? continuation : undefined);
    // A piece given up as illegal leaves no mode: the next one starts afresh.
    continuation = piece._top;
    return piece.value;
};
