// Code highlighting for the answer view; runs inside QJSEngine, one call at a time.
import './engine-prelude.js';
import hljs from 'highlight.js/lib/common';

// The engine's RegExp with the u flag only matches at position 0.
for (const name of hljs.listLanguages()) {
    hljs.getLanguage(name).unicodeRegex = false;
}

// Long code goes in pieces of about this many characters, each ending after a line feed and going
// on from where the one before ended, so that the time grows with the length, not its square.
const pieceLength = 4096;

// The highlighted HTML of the code, or null for a language this build does not know.
globalThis.tarnwickHighlight = function (code, language) {
    if (!hljs.getLanguage(language)) {
        return null;
    }
    const html = [];
    let continuation;
    for (let start = 0; start < code.length; ) {
        const lineEnd = code.indexOf('\n', start + pieceLength);
        const end = lineEnd < 0 ? code.length : lineEnd + 1;
        const piece = hljs.highlightContinuing(language, code.substring(start, end), true, continuation);
        html.push(piece.value);
        // A piece given up as illegal leaves no mode: the next one starts afresh.
        continuation = piece._top;
        start = end;
    }
    return html.join('');
};
