// Source patches for MathJax and highlight.js, applied while bundling. Each names the text it
// replaces in the pinned release; the build fails when that text is gone, so an upgrade cannot drop
// one silently.
import { readFile } from 'node:fs/promises';

// Qt's JavaScript engine walks every object shape it has made whenever an object that serves as a
// prototype gains a property, so each such addition costs more the longer the engine runs.
// MathJax's attribute lists are prototype chains whose links gain properties after the chain is
// built: a formula cost several times its own work, more with every formula before it. These
// lists keep the same lookups but fill each object before it becomes a prototype.
const patches = [
    {
        file: /mathjax-full[\\/]js[\\/]core[\\/]MmlTree[\\/]Attributes\.js$/,
        replacements: [
            [
                `        this.inherited = Object.create(this.defaults);
        this.attributes = Object.create(this.inherited);
        Object.assign(this.defaults, defaults);
`,
                `        Object.assign(this.defaults, defaults);
        this.inherited = Object.create(this.defaults);
        this.attributes = Object.create(this.inherited);
`,
            ],
            [
                `    Attributes.prototype.setInherited = function (name, value) {
        this.inherited[name] = value;
    };`,
                `    Attributes.prototype.setInherited = function (name, value) {
        if (Object.prototype.hasOwnProperty.call(this.inherited, name)) {
            this.inherited[name] = value;
            return;
        }
        var inherited = Object.assign(Object.create(this.defaults), this.inherited);
        inherited[name] = value;
        this.attributes = Object.assign(Object.create(inherited), this.attributes);
        this.inherited = inherited;
    };`,
            ],
        ],
    },
    // The engine's collector marks everything a call keeps alive, and highlighting keeps every
    // token of the code until its end: one call over long code costs the square of its length. The
    // highlighter that goes on from where an earlier piece ended lets long code go in short pieces.
    {
        file: /highlight\.js[\\/]lib[\\/]core\.js$/,
        replacements: [
            [
                `  hljs.debugMode = function() { SAFE_MODE = false; };`,
                `  hljs.highlightContinuing = _highlight;
  hljs.debugMode = function() { SAFE_MODE = false; };`,
            ],
        ],
    },
];

export const sourcePatches = {
    name: 'source-patches',
    setup(build) {
        for (const { file, replacements } of patches) {
            build.onLoad({ filter: file }, async (args) => {
                let contents = await readFile(args.path, 'utf8');
                for (const [original, replacement] of replacements) {
                    if (!contents.includes(original)) {
                        throw new Error(`${args.path} no longer holds the text a patch replaces`);
                    }
                    contents = contents.replace(original, replacement);
                }
                return { contents, loader: 'js' };
            });
        }
    },
};
