// Walking untrusted JSON-like values, and the JSON texts the package rules measure.
import { fail } from './packageFields';

export const JSON_DEPTH_LIMIT = 12;
export const JSON_NODE_LIMIT = 150_000;
export const JSON_TEXT_LIMIT = 100_000;

const DANGEROUS_KEYS = new Set(['__proto__', 'constructor', 'prototype']);

function isPlainObject(value: object): boolean {
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

/** Throws on the first value that is not plain, finite, shallow and small enough JSON. */
export function checkJsonTree(root: unknown): void {
  let nodes = 0;
  const walk = (value: unknown, depth: number): void => {
    nodes += 1;
    if (nodes > JSON_NODE_LIMIT) fail('JSON 内容过多。');
    if (depth > JSON_DEPTH_LIMIT) fail('JSON 层级过深。');
    if (value === null || typeof value === 'boolean') return;
    if (typeof value === 'string') {
      if (value.length > JSON_TEXT_LIMIT) fail('单段文字过长。');
      return;
    }
    if (typeof value === 'number') {
      if (!Number.isFinite(value)) fail('数值必须有限。');
      return;
    }
    if (typeof value !== 'object') fail('JSON 包含不支持的数据类型。');
    const list = Array.isArray(value);
    if (!list && !isPlainObject(value)) fail('仅接受普通 JSON 对象。');
    const keys = list ? Array.from({ length: value.length }, (_, i) => String(i)) : Object.getOwnPropertyNames(value);
    for (const key of keys) {
      if (DANGEROUS_KEYS.has(key)) fail(`拒绝危险字段：${key}。`);
      const member = Object.getOwnPropertyDescriptor(value, key);
      if (member && !('value' in member)) fail('拒绝可执行属性。');
      walk(member?.value, depth + 1);
    }
  };
  walk(root, 0);
}

/** JSON text with object keys in ascending UTF-16 order at every level. */
export function canonicalJson(value: unknown): string {
  if (typeof value !== 'object' || value === null) return JSON.stringify(value);
  if (Array.isArray(value)) return `[${value.map(canonicalJson).join(',')}]`;
  const record = value as Record<string, unknown>;
  const members = Object.keys(record)
    .sort()
    .map((key) => `${JSON.stringify(key)}:${canonicalJson(record[key])}`);
  return `{${members.join(',')}}`;
}

const encoder = new TextEncoder();

/** UTF-8 bytes of the compact JSON text of a value. */
export function jsonBytes(value: unknown): number {
  return encoder.encode(JSON.stringify(value)).length;
}
