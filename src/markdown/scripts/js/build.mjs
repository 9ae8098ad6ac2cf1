// Bundles the math and highlighting scripts for Qt's JavaScript engine.
// Usage: node build.mjs <output directory>
import * as esbuild from 'esbuild';
import babel from '@babel/core';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { sourcePatches } from './source-patches.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const outputDirectory = process.argv[2];

// Qt 6.4's engine reads `{__proto__: v}` in an object literal as an ordinary property.
function prototypeLiteralPlugin({ types: t }) {
    const isPrototypeKey = (property) =>
        t.isObjectProperty(property) &&
        !property.computed &&
        ((t.isIdentifier(property.key) && property.key.name === '__proto__') ||
            (t.isStringLiteral(property.key) && property.key.value === '__proto__'));
    return {
        visitor: {
            ObjectExpression(path) {
                const prototype = path.node.properties.find(isPrototypeKey);
                if (!prototype) {
                    return;
                }
                const rest = t.objectExpression(path.node.properties.filter((p) => p !== prototype));
                path.replaceWith(
                    t.callExpression(t.memberExpression(t.identifier('Object'), t.identifier('setPrototypeOf')), [
                        rest,
                        prototype.value,
                    ]),
                );
            },
        },
    };
}

const bundles = [
    ['math-entry.js', 'tarnwick-math.js'],
    ['highlight-entry.js', 'tarnwick-highlight.js'],
];

mkdirSync(outputDirectory, { recursive: true });
for (const [entry, output] of bundles) {
    const result = await esbuild.build({
        entryPoints: [join(here, entry)],
        bundle: true,
        plugins: [sourcePatches],
        format: 'iife',
        target: 'es2017',
        // Keep these RegExp literals for Babel to lower; esbuild would defer them to run time.
        supported: { 'regexp-unicode-property-escapes': true, 'regexp-dot-all-flag': true },
        minify: true,
        legalComments: 'none',
        // The engine has no globalThis; a script's top-level `this` is the global object.
        banner: { js: 'var globalThis = this;' },
        write: false,
        logLevel: 'warning',
    });
    const transformed = babel.transformSync(result.outputFiles[0].text, {
        configFile: false,
        babelrc: false,
        compact: true,
        sourceType: 'script',
        plugins: [
            prototypeLiteralPlugin,
            // RegExps with the u flag only match at position 0, and \p{...} is unknown: lower them.
            ['@babel/plugin-transform-unicode-property-regex', { useUnicodeFlag: false }],
            '@babel/plugin-transform-unicode-regex',
            '@babel/plugin-transform-dotall-regex',
        ],
    });
    writeFileSync(join(outputDirectory, output), transformed.code);
}
