// A small set for the scene preview page: the sport's backdrop, a floor, side
// panels, a glow and three slowly spinning, bobbing balls, turned by dragging
// and moved in and out with the wheel.
import {
  ACESFilmicToneMapping, AdditiveBlending, Color, DirectionalLight, Group, HemisphereLight, Mesh, MeshBasicMaterial,
  MeshStandardMaterial, PCFShadowMap, PerspectiveCamera, PlaneGeometry, PointLight, SRGBColorSpace, Scene, Texture,
} from 'three';
import { disposeDrawn } from '../gameKit/releaseDrawing';
import { pageRenderers } from '../gameKit/pageRenderers';
import { SHADOW_ONLY_LAYER, shadowMapSize } from '../gameKit/softwareDrawing';
import { createBallGroup, preloadAllBalls, releaseBallDrawing, type BallKind } from './sportsBallModel';
import type { SceneRenderer } from './sportScene';
import { loadImageTexture } from './imageTexture';
import { sceneImages } from './sportTextures';
import { PREVIEW_CAMERA_Z, dragTo, easeView, endDrag, initialPreviewView, startDrag, wheel, type PreviewView } from './previewView';

export const previewLook = {
  basketball: {
    background: 0x180907, backdrop: sceneImages.previewBasketball, floor: 0xb96d37, side: 0x8b4d28, glow: 0xff7a22, glowOpacity: 0.12,
    ground: 0x5d2a12, directional: 0xffe8c8, point: 0xffb063, radius: 0.36,
  },
  soccer: {
    background: 0x06170f, backdrop: sceneImages.previewSoccer, floor: 0x2f8547, side: 0x2d6f42, glow: 0x8dffb1, glowOpacity: 0.09,
    ground: 0x1d4f2a, directional: 0xf2fff5, point: 0xb8ffc7, radius: 0.32,
  },
} as const;

const backdrops = new Map<string, Texture>();

/** One texture per backdrop image for the life of the page; blank if the image fails. */
export function loadBackdropTexture(path: string): Texture {
  let texture = backdrops.get(path);
  if (!texture) {
    texture = loadImageTexture(path);
    texture.colorSpace = SRGBColorSpace;
    backdrops.set(path, texture);
  }
  return texture;
}

export function addPreviewBall(set: Group, kind: BallKind, x: number, z: number, scale = 1): Group {
  const r = previewLook[kind].radius * scale;
  const ball = createBallGroup(kind, r);
  ball.position.set(x, r, z);
  ball.userData.radius = r;
  set.add(ball);
  return ball;
}

function defaultRenderer(): SceneRenderer {
  const renderer = pageRenderers.borrow({ antialias: true, alpha: false });
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
  renderer.shadowMap.enabled = true;
  renderer.shadowMap.type = PCFShadowMap;
  renderer.toneMapping = ACESFilmicToneMapping;
  renderer.toneMappingExposure = 1.08;
  return renderer;
}

export interface PreviewHandle {
  (): void;
  /** For tests: the live view state and camera. */
  view?: PreviewView;
  camera?: PerspectiveCamera;
  balls?: Group[];
}

export function mountPreviewScene(container: HTMLElement, kind: BallKind, makeRenderer: () => SceneRenderer = defaultRenderer): PreviewHandle {
  preloadAllBalls();
  const look = previewLook[kind];
  const scene = new Scene();
  scene.background = new Color(look.background);
  const camera = new PerspectiveCamera(40, 1, 0.1, 80);
  camera.position.set(0, 2.65, PREVIEW_CAMERA_Z);
  camera.lookAt(0, 1.55, -4.1);
  const renderer = makeRenderer();
  container.replaceChildren(renderer.domElement);

  const set = new Group();
  scene.add(set);
  const backdrop = new Mesh(new PlaneGeometry(16, 9), new MeshBasicMaterial({ map: loadBackdropTexture(look.backdrop) }));
  backdrop.position.set(0, 2.55, -6);
  const floor = new Mesh(new PlaneGeometry(14.8, 7.8, 1, 1), new MeshStandardMaterial({
    color: look.floor, roughness: 0.74, metalness: 0, transparent: true, opacity: 0.42,
  }));
  floor.rotation.x = -Math.PI / 2;
  floor.position.set(0, 0, -0.85);
  floor.receiveShadow = true;
  const sideMaterial = new MeshStandardMaterial({ color: look.side, roughness: 0.88, transparent: true, opacity: 0.18 });
  const left = new Mesh(new PlaneGeometry(6.5, 5.2), sideMaterial);
  left.position.set(-7.85, 2.35, -2.65);
  left.rotation.y = Math.PI / 2.7;
  const right = new Mesh(left.geometry, sideMaterial);
  right.position.set(7.85, 2.35, -2.65);
  right.rotation.y = -Math.PI / 2.7;
  const glow = new Mesh(new PlaneGeometry(16, 9), new MeshBasicMaterial({
    color: look.glow, transparent: true, opacity: look.glowOpacity, blending: AdditiveBlending, depthWrite: false,
  }));
  glow.position.set(0, 2.55, -5.97);
  set.add(backdrop, floor, left, right, glow);
  const ballScales = [1, 0.82, 0.64];
  const balls = [
    addPreviewBall(set, kind, -2.7, -0.6, ballScales[0]),
    addPreviewBall(set, kind, 1.45, -1.25, ballScales[1]),
    addPreviewBall(set, kind, 3.2, 0.65, ballScales[2]),
  ];

  scene.add(new HemisphereLight(0xffffff, look.ground, 1.72));
  const sun = new DirectionalLight(look.directional, 1.75);
  sun.position.set(-3.8, 6.2, 4.8);
  sun.castShadow = true;
  sun.shadow.mapSize.setScalar(shadowMapSize(2048));
  sun.shadow.camera.layers.enable(SHADOW_ONLY_LAYER);
  const lamp = new PointLight(look.point, 1.55, 10);
  lamp.position.set(3.2, 2.4, -2.8);
  scene.add(sun, lamp);

  const view = initialPreviewView();
  const onDown = (e: PointerEvent) => {
    startDrag(view, e.clientX, e.clientY);
    try {
      container.setPointerCapture(e.pointerId);
    } catch {
      // a synthetic pointer cannot be captured; the drag still works
    }
  };
  const onMove = (e: PointerEvent) => dragTo(view, e.clientX, e.clientY);
  const onUp = (e: PointerEvent) => {
    endDrag(view);
    try {
      container.releasePointerCapture(e.pointerId);
    } catch {
      // nothing was captured
    }
  };
  const onWheel = (e: WheelEvent) => {
    e.preventDefault();
    wheel(view, e.deltaY);
  };
  container.addEventListener('pointerdown', onDown);
  container.addEventListener('pointermove', onMove);
  container.addEventListener('pointerup', onUp);
  container.addEventListener('pointercancel', onUp);
  container.addEventListener('wheel', onWheel, { passive: false });

  const resize = () => {
    const width = container.clientWidth;
    const height = container.clientHeight;
    renderer.setSize(width, height, false);
    camera.aspect = width / Math.max(1, height);
    camera.updateProjectionMatrix();
  };
  resize();
  window.addEventListener('resize', resize);

  let frame = requestAnimationFrame(function step(nowMs) {
    const t = nowMs / 1000;
    easeView(view, t);
    set.rotation.y = view.yaw;
    set.rotation.x = view.pitch;
    camera.position.z = PREVIEW_CAMERA_Z * view.zoom;
    balls.forEach((ball, i) => {
      ball.rotation.x += 0.014 + 0.004 * i;
      ball.rotation.y += 0.021 + 0.003 * i;
      // each ball bobs just above the floor at its own radius
      ball.position.y = look.radius * ballScales[i] + 0.035 * Math.abs(Math.sin(1.25 * t + i));
    });
    renderer.render(scene, camera);
    frame = requestAnimationFrame(step);
  });

  const cleanup: PreviewHandle = () => {
    cancelAnimationFrame(frame);
    window.removeEventListener('resize', resize);
    container.removeEventListener('pointerdown', onDown);
    container.removeEventListener('pointermove', onMove);
    container.removeEventListener('pointerup', onUp);
    container.removeEventListener('pointercancel', onUp);
    container.removeEventListener('wheel', onWheel);
    disposeDrawn(scene);
    releaseBallDrawing();
    pageRenderers.giveBack(renderer);
    container.replaceChildren();
  };
  cleanup.view = view;
  cleanup.balls = balls;
  cleanup.camera = camera;
  return cleanup;
}
