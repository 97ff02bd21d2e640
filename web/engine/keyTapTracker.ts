// Which hand a key press taps, and one tap per physical press.
import { defaultKeyBindings, validatePedalBindings, type Hand, type KeyBindings, type PedalBindings } from './keyBindings';
import { isTapKey, isWirelessButtonKey } from './keyCodes';

export type TapMode = 'single' | 'dual';

export interface KeyEventLike {
  code: string;
  ctrlKey?: boolean;
  altKey?: boolean;
  metaKey?: boolean;
  repeat?: boolean;
}

const hasBlockingModifier = (e: KeyEventLike): boolean => Boolean(e.ctrlKey || e.altKey || e.metaKey);

export function resolveTapHand(
  event: KeyEventLike, mode: TapMode, pedals: PedalBindings, keys: KeyBindings = defaultKeyBindings,
): Hand | undefined {
  if (hasBlockingModifier(event)) return undefined;
  const counted = validatePedalBindings(pedals, keys) === undefined ? pedals : {};
  const pedalHand = (): Hand | undefined => {
    if (counted.left && event.code === counted.left) return 'left';
    if (counted.right && event.code === counted.right) return 'right';
    return undefined;
  };
  if (mode === 'single') {
    if (event.code === 'Space' || pedalHand()) return 'left';
    return undefined;
  }
  if (keys.left !== keys.right && isTapKey(event.code)) {
    if (event.code === keys.left) return 'left';
    if (event.code === keys.right) return 'right';
  }
  return pedalHand();
}

export interface KeyTapResult {
  prevent: boolean;
  tap?: { hand: Hand; wireless: boolean };
}

export class KeyTapTracker {
  private readonly held = new Set<string>();
  private readonly wirelessKey: string | null;

  constructor(
    private readonly mode: TapMode,
    private readonly pedals: PedalBindings,
    private readonly keys: KeyBindings = defaultKeyBindings,
    wirelessKey: string | null = null,
  ) {
    this.wirelessKey = isWirelessButtonKey(wirelessKey) ? wirelessKey : null;
  }

  private handOf(code: string): Hand | undefined {
    if (code === this.wirelessKey) return 'left';
    return resolveTapHand({ code }, this.mode, this.pedals, this.keys);
  }

  keydown(event: KeyEventLike, inTextField: boolean): KeyTapResult {
    if (inTextField) return { prevent: false };
    const hand = this.handOf(event.code);
    if (!hand) return { prevent: false };
    const wasHeld = this.held.has(event.code);
    this.held.add(event.code);
    if (wasHeld || event.repeat || hasBlockingModifier(event)) return { prevent: true };
    return { prevent: true, tap: { hand, wireless: event.code === this.wirelessKey } };
  }

  keyup(event: KeyEventLike, inTextField: boolean): KeyTapResult {
    const wasHeld = this.held.delete(event.code);
    return { prevent: !inTextField && (wasHeld || this.handOf(event.code) !== undefined) };
  }

  reset(): void {
    this.held.clear();
  }
}

export function isTextEntryTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest('input, textarea, select, [contenteditable]:not([contenteditable="false"]), [role="textbox"]') !== null;
}
