// TeX to SVG for the answer view; runs inside QJSEngine, one call at a time.
import './engine-prelude.js';
import { mathjax } from 'mathjax-full/js/mathjax.js';
import { TeX } from 'mathjax-full/js/input/tex.js';
import { SVG } from 'mathjax-full/js/output/svg.js';
import { liteAdaptor } from 'mathjax-full/js/adaptors/liteAdaptor.js';
import { RegisterHTMLHandler } from 'mathjax-full/js/handlers/html.js';
import { AllPackages } from 'mathjax-full/js/input/tex/AllPackages.js';

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);

// A fresh input and document: definitions made by a formula live in them.
function makeDocument() {
    const input = new TeX({
        packages: AllPackages.filter((name) => name !== 'bussproofs'),
        // A TeX error must reach the caller, which then shows the source instead.
        formatError: (jax, error) => {
            throw error;
        },
    });
    const output = new SVG({ fontCache: 'none' });
    return { input, document: mathjax.document('', { InputJax: input, OutputJax: output }) };
}

// Commands whose effect outlasts the formula (macros, environments, colours, loaded packages).
const definesSomething = /\\(?:[egx]?def|let|futurelet|new|renew|provide|Declare|require|global|setOptions)/;
let current = makeDocument();
let definitionsMade = false;

// The SVG of one formula, or null when the TeX is wrong or too much for the engine.
// `display` is "display" for display math. Every formula starts from the same state: labels,
// numbering and definitions of earlier formulas are forgotten.
globalThis.tarnwickTeXToSVG = function (source, display) {
    try {
        if (definitionsMade) {
            current = makeDocument();
            definitionsMade = false;
        }
        // Set before converting, so that a formula cut short still gets the state dropped.
        definitionsMade = definesSomething.test(source);
        current.input.reset();
        const node = current.document.convert(source, {
            display: display === 'display',
            em: 16,
            ex: 8,
            containerWidth: 1280,
        });
        return adaptor.innerHTML(node);
    } catch (error) {
        return null;
    }
};
