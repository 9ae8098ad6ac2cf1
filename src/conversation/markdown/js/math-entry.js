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
const tex = new TeX({
    packages: AllPackages.filter((name) => name !== 'bussproofs'),
    // A TeX error must reach the caller, which then shows the source instead.
    formatError: (jax, error) => {
        throw error;
    },
});
const svg = new SVG({ fontCache: 'none' });
const document = mathjax.document('', { InputJax: tex, OutputJax: svg });

// The SVG of one formula, or null when the TeX is wrong or too much for the engine.
// `display` is "display" for display math.
globalThis.tarnwickTexToSvg = function (source, display) {
    try {
        const node = document.convert(source, { display: display === 'display', em: 16, ex: 8, containerWidth: 1280 });
        return adaptor.innerHTML(node);
    } catch (error) {
        return null;
    }
};
