import { afterEach, describe, expect, it } from 'vitest';
import { capAnisotropy, drawingLimits, drawsInSoftware, shadowMapSize } from './softwareDrawing';

describe('drawing in software', () => {
  afterEach(() => {
    delete window.__SOFTWARE_GL__;
  });

  it.each([
    ['no word from the host', undefined, false],
    ['the host says software', true, true],
    ['the host says a GPU', false, false],
  ])('%s', (_, flag, expected) => {
    if (flag !== undefined) window.__SOFTWARE_GL__ = flag;
    expect(drawsInSoftware()).toBe(expected);
    expect(drawingLimits()).toMatchObject({ antialias: !expected, coarseShadowCasters: expected, lightModels: expected });
  });

  it.each([
    // software, wanted side, side used
    [false, 2048, 2048],
    [false, 1024, 1024],
    [true, 2048, 512],
    [true, 1024, 512],
    [true, 256, 256],
  ])('software %s: a %i shadow map is drawn at %i', (software, wanted, used) => {
    expect(shadowMapSize(wanted, drawingLimits(software))).toBe(used);
  });

  it.each([
    // supported by the context, cap, what three.js is told
    [16, 1, 1],
    [16, Infinity, 16],
    [1, 4, 1],
  ])('a context with anisotropy %i capped at %s reports %i', (supported, most, reported) => {
    const renderer = { capabilities: { getMaxAnisotropy: () => supported } };
    capAnisotropy(renderer, most);
    expect(renderer.capabilities.getMaxAnisotropy()).toBe(reported);
  });
});
