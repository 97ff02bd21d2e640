import { canonicalJson, checkJsonTree } from './jsonTree';

function nested(depth: number): unknown {
  let value: unknown = 1;
  for (let i = 0; i < depth; i += 1) value = [value];
  return value;
}

class Point {
  x = 1;
}

describe('checkJsonTree', () => {
  it.each<[string, unknown]>([
    ['null, booleans, texts and numbers', { a: null, b: true, c: 'x', d: [1.5, -0] }],
    ['a value at depth 12', nested(12)],
    ['an object without prototype', Object.assign(Object.create(null) as object, { a: 1 })],
    ['a text of 100,000', 'x'.repeat(100_000)],
    ['150,000 values', Array.from({ length: 149_999 }, () => 0)],
  ])('accepts %s', (_name, value) => {
    expect(() => checkJsonTree(value)).not.toThrow();
  });

  it.each<[string, unknown, string]>([
    ['a value at depth 13', nested(13), 'JSON 层级过深。'],
    ['the 150,001st value', Array.from({ length: 150_000 }, () => 0), 'JSON 内容过多。'],
    ['a text of 100,001', { a: 'x'.repeat(100_001) }, '单段文字过长。'],
    ['NaN', { a: Number.NaN }, '数值必须有限。'],
    ['Infinity', [Number.POSITIVE_INFINITY], '数值必须有限。'],
    ['a member without value', { a: undefined }, 'JSON 包含不支持的数据类型。'],
    ['a function', { a: () => 1 }, 'JSON 包含不支持的数据类型。'],
    ['a hole in a list', new Array<number>(3).fill(1, 0, 1), 'JSON 包含不支持的数据类型。'],
    ['a big integer', { a: 1n }, 'JSON 包含不支持的数据类型。'],
    ['a class instance', { a: new Point() }, '仅接受普通 JSON 对象。'],
    ['a date', { a: new Date(0) }, '仅接受普通 JSON 对象。'],
    ['a nested constructor member', { records: [{ conditions: { constructor: 1 } }] }, '拒绝危险字段：constructor。'],
    ['a prototype member', { prototype: {} }, '拒绝危险字段：prototype。'],
    ['a parsed __proto__ member', JSON.parse('{"a":{"__proto__":{"x":1}}}'), '拒绝危险字段：__proto__。'],
    ['a getter', Object.defineProperty({}, 'a', { get: () => 1, enumerable: true }), '拒绝可执行属性。'],
  ])('refuses %s', (_name, value, message) => {
    expect(() => checkJsonTree(value)).toThrow(message);
  });
});

describe('canonicalJson', () => {
  it.each<[unknown, string]>([
    [null, 'null'],
    ['小明', '"小明"'],
    [[3, { b: 1, a: 2 }], '[3,{"a":2,"b":1}]'],
    [{ b: { d: 1, c: [true] }, a: 'x', B: 0 }, '{"B":0,"a":"x","b":{"c":[true],"d":1}}'],
    [{ '\u{1f600}': 1, '\uffff': 2 }, '{"\u{1f600}":1,"\uffff":2}'],
  ])('%j → %s', (value, text) => {
    expect(canonicalJson(value)).toBe(text);
  });
});
