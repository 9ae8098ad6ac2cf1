// Fills gaps of the Qt 6.4 JavaScript engine that the bundled libraries rely on.
const isFrozen = Object.isFrozen;
// The engine throws for primitives (null included) where the language says "true".
Object.isFrozen = (value) => (value === null || (typeof value !== 'object' && typeof value !== 'function') ? true : isFrozen(value));

if (!Object.hasOwn) {
    Object.hasOwn = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
}
