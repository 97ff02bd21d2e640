import { Scene } from 'three';
import { orgProfileKey } from '../accounts/orgProfile';
import {
  NO_CANVAS_2D, bannerIdentity, buildSoccerScreens, createCanvas, drawComboScreen, ledBannerTexture, paintBanner,
} from './stadiumScreens';
import { recordingContext, stubCanvasContexts } from './testing/recordingContext';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('LED banner', () => {
  it('cuts 7800 x 210 pixels into eight panels of alternating colour', () => {
    const { ctx, calls } = recordingContext();
    paintBanner(ctx, 7800, 210, '星河', '#ff0000');
    const panels = calls.filter((c) => c.name === 'fillRect' && c.args[2] === 990);
    expect(panels.map((c) => [c.args[0], c.fillStyle])).toEqual(
      Array.from({ length: 8 }, (_, i) => [i * 990, i % 2 === 1 ? '#ff0000' : '#05070a']),
    );
    const texts = calls.filter((c) => c.name === 'fillText');
    expect(texts).toHaveLength(8);
    expect(texts[0].args).toEqual(['星河', 495 + 12, 0.52 * 210, 900]);
    expect(texts[1].args).toEqual(['星河', 990 + 495, 0.52 * 210, 900]);
    expect(texts[0].font).toBe('900 84px "PingFang SC","Hiragino Sans GB","Microsoft YaHei",sans-serif');
    const bars = calls.filter((c) => c.name === 'fillRect' && c.args[2] === 14);
    expect(bars[0].args).toEqual([28, 0.22 * 210, 14, 0.56 * 210]);
    expect(calls.filter((c) => c.name === 'fillRect' && c.args[3] === 1)).toHaveLength(Math.ceil(210 / 4));
  });

  it.each([
    ['a square logo', 100, 100, 138.6, 138.6],
    ['a very wide logo', 1000, 100, 304.92, 30.492],
  ])('keeps the aspect of %s', (_name, width, height, w, h) => {
    const { ctx, calls } = recordingContext();
    paintBanner(ctx, 7800, 210, 'A', '#00ff00', { width, height, source: {} as CanvasImageSource });
    const image = calls.find((c) => c.name === 'drawImage')!;
    expect(image.args[1]).toBe(30);
    expect(image.args[3] as number).toBeCloseTo(w, 6);
    expect(image.args[4] as number).toBeCloseTo(h, 6);
    const text = calls.find((c) => c.name === 'fillText')!;
    expect(text.args[1] as number).toBeCloseTo(495 + w / 2 + 8, 6);
    expect(text.args[3]).toBe(654);
  });

  it('fails without a 2D context', () => {
    stubCanvasContexts(false);
    expect(() => ledBannerTexture(26, 0.7, 'x', '#000000')).toThrow(NO_CANVAS_2D);
  });
});

describe('combo scoreboard', () => {
  it.each([[49, '#ffffff'], [50, '#ffd34d']])('draws %i in %s', (combo, colour) => {
    const recorded = stubCanvasContexts();
    drawComboScreen(createCanvas(1024, 540), combo, 'Tempovia');
    const number = recorded[0].find((c) => c.name === 'fillText' && c.args[0] === String(combo))!;
    expect(number.fillStyle).toBe(colour);
    expect(number.args.slice(1)).toEqual([512, 324]);
    expect(recorded[0].find((c) => c.name === 'fillText' && c.args[0] === '连击  COMBO')).toBeDefined();
  });

  it('is simply not painted without a context', () => {
    stubCanvasContexts(false);
    expect(() => drawComboScreen(createCanvas(1024, 540), 3, 'x')).not.toThrow();
  });
});

describe('stadium screens', () => {
  it.each([
    [{ name: '  ' }, 'Tempovia', '#13a3a8'],
    [{ name: ' 星河体育 ', color: '#2f8cff' }, '星河体育', '#2f8cff'],
  ])('reads the organisation profile %o', (profile, text, colour) => {
    localStorage.setItem(orgProfileKey, JSON.stringify(profile));
    expect(bannerIdentity()).toMatchObject({ text, colour });
  });

  it('redraws the scoreboard only when the combo changes', () => {
    const recorded = stubCanvasContexts();
    const setCombo = buildSoccerScreens(new Scene());
    const screens = recorded.length;
    setCombo(0);
    expect(recorded).toHaveLength(screens);
    setCombo(4);
    setCombo(4);
    expect(recorded).toHaveLength(screens + 1);
    expect(recorded.at(-1)!.some((c) => c.name === 'fillText' && c.args[0] === '4')).toBe(true);
  });
});
